// Puts a set of new files in the place of an old set (the parts of a split menu ROM), so that the
// targets end as all new or, when a step fails, all as they were: the old files are first moved
// aside, then the new ones take their names, and only then do the old ones go. A target that is a
// folder or anything else but a file (or a link) is never moved: the set fails before any step.
// With a journal, a record of the set is written before the first rename and removed after the
// last step, so that a process ended part way (killed, or the machine stopped) leaves what the next
// FinishFileSet finishes, or takes back when it cannot be finished.
//
//   const FileSetPlacement placed = PutFileSetInPlace(stagedPaths, targetPaths, {}, {.recordPath = record});
//   if (!placed.ok) ... placed.failedPath, placed.fault, placed.systemError ...
//   ... later, in any process: const FileSetRecovered recovered = FinishFileSet(record);
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvelin {

// Why a set was not put in place.
enum class FileSetFault {
    None,
    TargetIsFolder,    // failedPath, a target, is a folder: nothing was moved
    TargetIsNotFile,   // failedPath, a target, is neither a file nor a link: nothing was moved
    RecordNotWritten,  // the record (failedPath) cannot be written: nothing was moved
    RenameFailed,      // failedPath could not be renamed: systemError says why; the set is as it was
};

struct FileSetPlacement {
    bool ok = false;
    std::string failedPath;  // the target that could not be put in place, or the record, when not ok
    FileSetFault fault = FileSetFault::None;
    std::string systemError;              // for RenameFailed, the rename's error as the system says it
    std::vector<std::string> notRemoved;  // of the journal's thenRemove, those that could not be removed

    bool operator==(const FileSetPlacement&) const = default;
};

// How a file is renamed: from, to; an error text when it failed, empty when it did not. Tests give
// one that stops the process at a chosen step.
using FileRename = std::function<std::string(const std::string& from, const std::string& to)>;

struct FileSetJournal {
    std::string recordPath;               // empty: no record is kept
    std::vector<std::string> thenRemove;  // files that go once the new set is in place
};

// Moves staged[i] to targets[i] for every i, staged and targets being of one length and each pair
// in one folder. On failure the staged files that were not put in place stay where they were.
// Signals wait until it is done. A record that cannot be written fails the set before any step.
FileSetPlacement PutFileSetInPlace(const std::vector<std::string>& staged, const std::vector<std::string>& targets,
                                   const FileRename& rename = {}, const FileSetJournal& journal = {});

enum class FileSetRecovery {
    NoRecord,       // nothing was begun
    Finished,       // every target now holds its new file
    RolledBack,     // a staged file was gone or not as recorded, or a step failed (failedPath,
                    // systemError): every target is as it was
    RecordDamaged,  // not a record this program wrote whole; it was removed, and no file was touched
    Stuck,          // a step failed: the record stays for the next try; failedPath and systemError say which
};

struct FileSetRecovered {
    FileSetRecovery kind = FileSetRecovery::NoRecord;
    std::vector<std::string> targets;  // the set's targets, as recorded
    std::vector<std::string> removed;  // of thenRemove, those removed now
    std::string failedPath;            // the target of the rename that failed
    std::string systemError;           // the rename's error, as the system says it

    bool operator==(const FileSetRecovered&) const = default;
};

// Ends what a PutFileSetInPlace with the record at recordPath began and did not end: the new files
// in place when every one of them is still there as it was recorded, else the old ones back.
FileSetRecovered FinishFileSet(const std::string& recordPath, const FileRename& rename = {});

// Where a target's old file waits while the set is put in place: a hidden name beside it.
std::string SetAsidePath(const std::string& target);
// The target whose old file waits at path (SetAsidePath's inverse), or empty when path is no such name.
std::string SetAsideTarget(const std::string& path);

}  // namespace tarvelin
