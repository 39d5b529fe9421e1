#include "app/DropPlan.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "common/Texts.h"

namespace tarvelin {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCaptionCopyRoms = "Copy Roms";

// The files that the scan takes: ".nes" and ".zip", the extension in any letter case.
bool IsRomFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    const std::string name = path.filename().string();
    const std::string_view extension = ExtensionOf(name);
    return EqualsFolded(extension, ".nes") || EqualsFolded(extension, ".zip");
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

DropPlan PlanDrop(const std::vector<std::string>& paths, const std::string& romFolder) {
    std::vector<std::string> folders, roms;
    std::size_t others = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            folders.push_back(path);
        } else if (IsRomFile(path)) {
            roms.push_back(path);
        } else {
            ++others;
        }
    }

    DropPlan plan;
    if (folders.size() == 1 && roms.empty() && others == 0) {
        plan.action = DropAction::TakeRomPath;
        plan.folder = folders.front();
        return plan;
    }
    if (roms.empty()) {
        plan.action = DropAction::Refuse;
        plan.prompt = {"Drop one folder to make it the Rom Path, or .nes and .zip files to copy them into it.",
                       kCaptionWarning, MessageStyle::OkExclamation};
        return plan;
    }

    std::set<std::string> names;
    std::size_t there = 0;
    for (const std::string& rom : roms) {
        std::string name = fs::path(rom).filename().string();
        const fs::path target = fs::path(romFolder) / name;
        std::error_code error;
        // Of two dropped files with one name, the first is copied; the second would meet it there.
        const bool taken = names.count(name) > 0 || fs::exists(target, error);
        names.insert(name);
        if (taken) {
            ++there;
        } else {
            plan.copies.push_back({rom, target.string(), std::move(name)});
        }
    }
    std::string skipped;
    if (there > 0) skipped += "\n" + Count(there, "file is", "files are") + " already there, not overwritten.";
    const std::size_t ignored = folders.size() + others;
    if (ignored > 0) skipped += "\n" + Count(ignored, "item is", "items are") + " not .nes or .zip, ignored.";

    if (plan.copies.empty()) {
        plan.action = DropAction::NothingToCopy;
        plan.prompt = {"Nothing To Copy Into " + romFolder + skipped, kCaptionWarning, MessageStyle::OkExclamation};
    } else {
        plan.action = DropAction::AskToCopy;
        plan.prompt = {"Copy " + Count(plan.copies.size(), "Rom File", "Rom Files") + " Into " + romFolder + "?" +
                           skipped,
                       kCaptionCopyRoms, MessageStyle::OkCancelQuestion};
    }
    return plan;
}

DropPrompt CopyFailedPrompt(const std::string& romFolder, const std::vector<std::string>& failedNames) {
    std::string text = "Unable To Copy Into " + romFolder + ":";
    for (const std::string& name : failedNames) text += "\n" + name;
    return {text, kCaptionError, MessageStyle::OkExclamation};
}

}  // namespace tarvelin
