#include "app/DropPlan.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "catalogue/PathScan.h"

namespace tarvelin {

namespace {

namespace fs = std::filesystem;

// The files that the scan takes.
bool IsRomFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && IsRomFileName(path.filename().string());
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
        plan.prompt = MessageId::DropWhat;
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
    const std::size_t ignored = folders.size() + others;
    if (plan.copies.empty()) {
        plan.action = DropAction::NothingToCopy;
        plan.prompt = NothingToCopyMessage(romFolder, there, ignored);
    } else {
        plan.action = DropAction::AskToCopy;
        plan.prompt = CopyRomsQuestion(romFolder, plan.copies.size(), there, ignored);
    }
    return plan;
}

}  // namespace tarvelin
