#include "app/DropPlan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "catalogue/PathScan.h"
#include "catalogue/RomIdentity.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"

namespace tarvelin {

namespace {

namespace fs = std::filesystem;

// A name that the scan takes.
bool IsRomName(const std::string& path) { return IsRomFileName(TextOf(PathOf(path).filename())); }

// A regular file that a ROM can be: nothing larger is copied, as the scan would refuse it.
bool FitsAsRom(const std::string& path) { return RegularFileLength(path).value_or(kMaxRomSize + 1) <= kMaxRomSize; }

}  // namespace

DropPlan PlanDrop(const std::vector<std::string>& paths, const std::string& romFolder) {
    std::vector<std::string> folders, roms;
    std::size_t others = 0, unfit = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        if (fs::is_directory(PathOf(path), error)) {
            folders.push_back(path);
        } else if (!IsRomName(path) || !fs::exists(PathOf(path), error)) {
            ++others;
        } else if (FitsAsRom(path)) {
            roms.push_back(path);
        } else {
            ++unfit;
        }
    }

    DropPlan plan;
    if (folders.size() == 1 && roms.empty() && others == 0) {
        plan.action = DropAction::TakeRomPath;
        plan.folder = folders.front();
        return plan;
    }
    if (roms.empty() && unfit == 0) {
        plan.action = DropAction::Refuse;
        plan.prompt = MessageId::DropWhat;
        return plan;
    }

    std::set<std::string> names;
    std::size_t there = 0;
    for (const std::string& rom : roms) {
        std::string name = TextOf(PathOf(rom).filename());
        const fs::path target = PathOf(romFolder) / PathOf(name);
        std::error_code error;
        // Of two dropped files with one name, the first is copied; the second would meet it there.
        const bool taken = names.count(name) > 0 || fs::exists(target, error);
        names.insert(name);
        if (taken) {
            ++there;
        } else {
            plan.copies.push_back({rom, TextOf(target), std::move(name)});
        }
    }
    const std::size_t ignored = folders.size() + others;
    if (plan.copies.empty()) {
        plan.action = DropAction::NothingToCopy;
        plan.prompt = NothingToCopyMessage(romFolder, there, ignored, unfit);
    } else {
        plan.action = DropAction::AskToCopy;
        plan.prompt = CopyRomsQuestion(romFolder, plan.copies.size(), there, ignored, unfit);
    }
    return plan;
}

namespace {

// Copies source to target, which must not exist yet; false, with no target left, when it failed.
bool CopyOne(const DroppedRomCopy& copy, uint64_t& done, uint64_t total, const std::function<void(int)>& percent) {
    std::FILE* in = OpenRegularFileForReading(copy.source);
    if (!in) return false;
    const auto length = OpenFileLength(in);
    if (!length || *length > kMaxRomSize) {
        std::fclose(in);
        return false;
    }
    // Exclusive: a file of the name that turned up since the plan stays as it is.
    std::FILE* out = CreateNewFile(copy.target);
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (std::size_t got; ok && (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
        ok = std::fwrite(buffer.data(), 1, got, out) == got;
        done += got;
        if (percent && total > 0) percent(static_cast<int>(std::min<uint64_t>(done, total) * 100 / total));
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) std::remove(copy.target.c_str());
    return ok;
}

}  // namespace

std::vector<std::string> CopyDroppedRoms(const std::vector<DroppedRomCopy>& copies,
                                         const std::function<void(int)>& percent) {
    uint64_t total = 0, done = 0;
    for (const DroppedRomCopy& copy : copies) total += RegularFileLength(copy.source).value_or(0);
    std::vector<std::string> failed;
    for (const DroppedRomCopy& copy : copies)
        if (!CopyOne(copy, done, total, percent)) failed.push_back(copy.name);
    if (percent) percent(100);
    return failed;
}

}  // namespace tarvelin
