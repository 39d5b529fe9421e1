// Puts a set of new files in the place of an old set (the parts of a split menu ROM), so that the
// targets end as all new or, when a step fails, all as they were: the old files are first moved
// aside, then the new ones take their names, and only then do the old ones go. A target that is a
// folder or anything else but a file (or a link) is never moved: the set fails before any step.
//
//   const FileSetPlacement placed = PutFileSetInPlace(stagedPaths, targetPaths);
//   if (!placed.ok) ... placed.failedPath, placed.reason ...
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvelin {

struct FileSetPlacement {
    bool ok = false;
    std::string failedPath;  // the target that could not be put in place, when not ok
    std::string reason;      // why, as the system says it

    bool operator==(const FileSetPlacement&) const = default;
};

// How a file is renamed: from, to; an error text when it failed, empty when it did not.
using FileRename = std::function<std::string(const std::string& from, const std::string& to)>;

// Moves staged[i] to targets[i] for every i, staged and targets being of one length and each pair
// in one folder. On failure the staged files that were not put in place stay where they were.
// Signals wait until it is done.
FileSetPlacement PutFileSetInPlace(const std::vector<std::string>& staged, const std::vector<std::string>& targets,
                                   const FileRename& rename = {});

// Where a target's old file waits while the set is put in place: a hidden name beside it.
std::string SetAsidePath(const std::string& target);

}  // namespace tarvelin
