/*
 * Checks the type of each target, then renames in two passes, noting each move so that a failure
 * can be undone by replaying the notes backwards. The rename is a parameter, with
 * std::filesystem's as the default, and the undoing uses the same one. Signals are deferred from
 * before the first move until the function returns.
 */
#include "common/FileSet.h"

#include <filesystem>
#include <system_error>

#include "common/ReplacingFile.h"

namespace tarvelin {

namespace fs = std::filesystem;

namespace {

std::string SystemRename(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(from, to, error);
    return error ? error.message() : std::string();
}

// Looks at the link itself, so a link whose file is gone still counts and is moved aside.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// Moves each done[i].second back to done[i].first, latest first.
void MoveBack(const std::vector<std::pair<std::string, std::string>>& done, const FileRename& rename) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) rename(it->second, it->first);
}

}  // namespace

// For "/roms/menu.bin" this gives "/roms/.menu.bin.old"; staying in the same folder keeps the move
// a plain rename.
std::string SetAsidePath(const std::string& target) {
    const fs::path path(target);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) of "." + name + ".old" in a Release build.
    std::string name = ".";
    name += path.filename().string();
    name += ".old";
    return (path.parent_path() / name).string();
}

FileSetPlacement PutFileSetInPlace(const std::vector<std::string>& staged, const std::vector<std::string>& targets,
                                   const FileRename& rename) {
    // An empty rename selects the default; the const reference keeps the chosen function object
    // alive until the return.
    const FileRename& move = rename ? rename : FileRename(SystemRename);
    FileSetPlacement result;
    for (const std::string& target : targets) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(target, error);
        if (status.type() == fs::file_type::regular || status.type() == fs::file_type::symlink ||
            status.type() == fs::file_type::not_found)
            continue;
        result.failedPath = target;
        result.reason = status.type() == fs::file_type::directory ? "it is a folder" : "it is not a file";
        return result;
    }
    const SignalsDeferred wait;
    // The old files aside, each to its own hidden name.
    std::vector<std::pair<std::string, std::string>> setAside;  // target, where it waits
    for (const std::string& target : targets) {
        if (!Exists(target)) continue;
        const std::string aside = SetAsidePath(target);
        if (std::string failed = move(target, aside); !failed.empty()) {
            // The target that failed has not moved, so only the earlier ones go back.
            MoveBack(setAside, move);
            result.failedPath = target;
            result.reason = failed;
            return result;
        }
        setAside.emplace_back(target, aside);
    }
    // The new files in their places.
    std::vector<std::pair<std::string, std::string>> placed;  // staged, target
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (std::string failed = move(staged[i], targets[i]); !failed.empty()) {
            // The new files must leave the target names first, or the old ones could not return to
            // them without overwriting the new.
            MoveBack(placed, move);
            MoveBack(setAside, move);
            result.failedPath = targets[i];
            result.reason = failed;
            return result;
        }
        placed.emplace_back(staged[i], targets[i]);
    }
    for (const auto& [target, aside] : setAside) {
        std::error_code error;
        // The new set is already in place, so an error here does not turn the result into a
        // failure.
        fs::remove(aside, error);
    }
    result.ok = true;
    return result;
}

}  // namespace tarvelin
