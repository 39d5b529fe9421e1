#include "app/SaveHistory.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <set>
#include <span>
#include <system_error>

#include "catalogue/RomIdentity.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"

namespace tarvelin {

namespace fs = std::filesystem;

namespace {

// Larger files than any custom database or order are not kept: they are no file of ours.
constexpr uint64_t kMaxKeptLength = 64ull << 20;

std::string HistoryFolder(const std::string& programDir) { return programDir + std::string(kHistoryDirName); }

std::string HistoryDir(const std::string& programDir) { return HistoryFolder(programDir) + "/"; }

std::string IndexPath(const std::string& programDir) { return HistoryDir(programDir) + std::string(kHistoryIndexName); }

// The file kept of a step: the one its save replaced, or the one its undo replaced.
std::string KeptBeforePath(const std::string& programDir, int id) {
    return HistoryDir(programDir) + std::to_string(id) + ".old";
}
std::string KeptAfterPath(const std::string& programDir, int id) {
    return HistoryDir(programDir) + std::to_string(id) + ".new";
}

std::string NotOwnText(const std::string& path) {
    return path + " is not a file of its own (a link, or a second name of another file)";
}

FileCheck CheckOf(std::string_view bytes) {
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return {bytes.size(), UpdateCrc32(0, data)};
}

// No file has the empty check.
FileCheck CheckOfFile(const std::optional<std::string>& bytes) { return bytes ? CheckOf(*bytes) : FileCheck{}; }

// Whether path holds what a step makes of it: the file the check stands for, or no file.
bool FileHolds(const std::string& path, bool hadFile, const FileCheck& check);

// A new save's step, the last of steps, done: the undone steps before it go, which can no longer be
// redone, and the oldest beyond kMaxHistorySteps.
void FinishSave(std::vector<HistoryStep>& steps) {
    HistoryStep added = steps.back();
    added.underWay = StepUnderWay::None;
    added.done = true;
    steps.pop_back();
    steps.erase(std::find_if(steps.begin(), steps.end(), [](const HistoryStep& s) { return !s.done; }), steps.end());
    steps.push_back(added);
    const auto excess = static_cast<std::ptrdiff_t>(steps.size()) - kMaxHistorySteps;
    if (excess > 0) steps.erase(steps.begin(), steps.begin() + excess);
}

// Settles the step under way; true when there was one. A step whose file is still as it was before
// the step began is rolled back: it never got to the file. Any other is finished, whether its file
// was replaced or has been changed by hand since: the copy that the step kept first holds the file
// as it was, so that undo (or redo) still brings it back.
bool SettleStepUnderWay(const std::string& programDir, SaveHistory& history) {
    auto& steps = history.steps;
    const auto it =
        std::find_if(steps.begin(), steps.end(), [](const HistoryStep& s) { return s.underWay != StepUnderWay::None; });
    if (it == steps.end()) return false;
    HistoryStep& step = *it;
    const std::string target = programDir + step.fileName;
    const bool undoing = step.underWay == StepUnderWay::Undoing;
    const bool untouched =
        undoing ? FileHolds(target, step.hadFileAfter, step.after) : FileHolds(target, step.hadFileBefore, step.before);
    switch (step.underWay) {
        case StepUnderWay::Saving:
            if (untouched) {
                steps.pop_back();
            } else {
                FinishSave(steps);
            }
            return true;
        case StepUnderWay::Undoing: step.done = untouched; break;
        case StepUnderWay::Redoing: step.done = !untouched; break;
        case StepUnderWay::None: break;
    }
    step.underWay = StepUnderWay::None;
    return true;
}

std::optional<std::string> ReadIfThere(const std::string& path, bool& unreadable) {
    std::error_code error;
    unreadable = false;
    if (!fs::exists(fs::symlink_status(PathOf(path), error)) && !fs::exists(PathOf(path), error)) return std::nullopt;
    auto bytes = ReadWholeFile(path, kMaxKeptLength);
    if (!bytes) unreadable = true;
    return bytes;
}

bool FileHolds(const std::string& path, bool hadFile, const FileCheck& check) {
    bool unreadable = false;
    const std::optional<std::string> bytes = ReadIfThere(path, unreadable);
    if (unreadable) return false;
    return hadFile ? bytes && CheckOf(*bytes) == check : !bytes;
}

void Announce(const HistoryFileChange& beforeChange, const std::string& path) {
    if (beforeChange) beforeChange(path);
}

bool IsOwnOrMissing(const std::string& path) {
    const OwnPathKind kind = OwnPathKindOf(path);
    return kind == OwnPathKind::Missing || kind == OwnPathKind::File;
}

// Writes or removes a file of the history; one that is not a file of its own is never written through.
bool PutHistoryFile(const std::string& path, const std::optional<std::string>& bytes,
                    const HistoryFileChange& beforeChange) {
    const OwnPathKind kind = OwnPathKindOf(path);
    if (kind == OwnPathKind::Folder || kind == OwnPathKind::Other) return false;
    if (!bytes && kind == OwnPathKind::Missing) return true;
    Announce(beforeChange, path);
    if (bytes) return ReplaceFileWith(path, *bytes);
    std::error_code error;
    fs::remove(PathOf(path), error);
    return !error;
}

// Writes or removes the file that a step is of, a link to it followed as every save of it does;
// false when it could not be, with the error number in *errorNumber.
bool PutTarget(const std::string& path, const std::optional<std::string>& bytes, const HistoryFileChange& beforeChange,
               int* errorNumber = nullptr) {
    std::error_code error;
    if (!bytes && !fs::exists(fs::symlink_status(PathOf(path), error))) return true;
    Announce(beforeChange, path);
    if (bytes) return ReplaceFileWith(path, *bytes, errorNumber);
    fs::remove(PathOf(path), error);
    if (errorNumber) *errorNumber = error.value();
    return !error;
}

bool WriteList(const std::string& programDir, const SaveHistory& history, const HistoryFileChange& beforeChange) {
    return PutHistoryFile(IndexPath(programDir), FormatSaveHistory(history), beforeChange);
}

// The id of a kept copy's name, "N.old" or "N.new", or -1.
int KeptFileId(std::string_view name) {
    if (!name.ends_with(".old") && !name.ends_with(".new")) return -1;
    const std::string_view digits = name.substr(0, name.size() - 4);
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error != std::errc() || end != digits.data() + digits.size() || id <= 0) return -1;
    return id;
}

// Removes the kept copies of no step: those of dropped steps, and of saves killed before their step
// was listed. A folder of such a name is no copy of ours, and is left alone.
void RemoveUnlistedKeptFiles(const std::string& programDir, const SaveHistory& history,
                             const HistoryFileChange& beforeChange) {
    std::set<int> listed;
    for (const HistoryStep& step : history.steps) listed.insert(step.id);
    std::vector<std::string> unlisted;
    std::error_code error;
    for (fs::directory_iterator it(PathOf(HistoryDir(programDir)), error), end; !error && it != end;
         it.increment(error)) {
        const int id = KeptFileId(TextOf(it->path().filename()));
        std::error_code statusError;
        if (id < 0 || listed.count(id) || fs::is_directory(it->symlink_status(statusError))) continue;
        unlisted.push_back(TextOf(it->path()));
    }
    for (const std::string& path : unlisted) {
        Announce(beforeChange, path);
        fs::remove(PathOf(path), error);
    }
}

// The history as the folder holds it, a step under way included, and the path of a history file that
// is not a file of its own, if one is.
struct StoredHistory {
    SaveHistory history;
    std::string notOwn;
};

StoredHistory ReadStoredHistory(const std::string& programDir) {
    StoredHistory stored;
    const OwnPathKind folder = OwnPathKindOf(HistoryFolder(programDir));
    if (folder == OwnPathKind::Missing) return stored;
    if (folder != OwnPathKind::Folder) {
        stored.notOwn = HistoryFolder(programDir);
        stored.history.readable = false;
        return stored;
    }
    const OwnFileRead read = ReadOwnFile(IndexPath(programDir), kMaxStepListBytes);
    if (read.kind == OwnPathKind::Missing) return stored;
    if (read.kind != OwnPathKind::File) {
        stored.notOwn = IndexPath(programDir);
        stored.history.readable = false;
    } else if (!read.bytes) {
        stored.history.readable = false;
    } else {
        stored.history = ParseSaveHistory(*read.bytes);
    }
    return stored;
}

// Opens the history to change it: a step under way is settled and the list written so, and what killed
// runs left (their new files, kept copies of no step) is removed.
StoredHistory OpenForChange(const std::string& programDir, const HistoryFileChange& beforeChange) {
    StoredHistory stored = ReadStoredHistory(programDir);
    if (!stored.notOwn.empty() || OwnPathKindOf(HistoryFolder(programDir)) != OwnPathKind::Folder) return stored;
    RemoveStaleTemporaryFilesIn(HistoryDir(programDir));
    if (!stored.history.readable) return stored;
    // Should the list not be written now, the change to come writes it settled.
    if (SettleStepUnderWay(programDir, stored.history)) (void)WriteList(programDir, stored.history, beforeChange);
    RemoveUnlistedKeptFiles(programDir, stored.history, beforeChange);
    return stored;
}

// Gives the steps new ids from 1 on, with copies of their kept files, when the next id would pass
// kMaxStepId. No new id is one in use: the list with the old ids stays whole until the new one
// replaces it, and the old copies then go as copies of no step. False when a copy could not be made.
bool NumberStepsAnew(const std::string& programDir, SaveHistory& history, const HistoryFileChange& beforeChange) {
    std::set<int> inUse;
    for (const HistoryStep& step : history.steps) inUse.insert(step.id);
    int next = 1;
    for (HistoryStep& step : history.steps) {
        while (inUse.count(next)) ++next;
        const int id = next++;
        const std::pair<std::string, std::string> copies[] = {
            {KeptBeforePath(programDir, step.id), KeptBeforePath(programDir, id)},
            {KeptAfterPath(programDir, step.id), KeptAfterPath(programDir, id)},
        };
        for (const auto& [from, to] : copies)
            if (!PutHistoryFile(to, ReadOwnFile(from, kMaxKeptLength).bytes, beforeChange)) return false;
        step.id = id;
    }
    return true;
}

// The id of a new step: after every id of the list (they grow along it).
int NewStepId(const SaveHistory& history) { return history.steps.empty() ? 1 : history.steps.back().id + 1; }

std::string HistoryWriteError(const std::string& programDir, const std::string& target, const std::string& notOwn) {
    return "the undo history in " + HistoryDir(programDir) + " could not be written" +
           (notOwn.empty() ? std::string() : " (" + NotOwnText(notOwn) + ")") + ": this save of " + target +
           " cannot be undone";
}

// Keeps the step of a save in the history, under way: its copy of the file that the save replaces,
// then the list that holds it. False, with notOwn set when that was why, when it could not be kept.
bool BeginSave(const std::string& programDir, SaveHistory& history, HistoryStep& step,
               const std::optional<std::string>& replaced, std::string& notOwn, const HistoryFileChange& beforeChange) {
    std::error_code error;
    fs::create_directory(PathOf(HistoryFolder(programDir)), error);
    if (!history.steps.empty() && history.steps.back().id >= kMaxStepId &&
        !NumberStepsAnew(programDir, history, beforeChange))
        return false;
    step.id = NewStepId(history);
    const std::string kept = KeptBeforePath(programDir, step.id);
    if (!PutHistoryFile(kept, replaced, beforeChange)) {
        if (!IsOwnOrMissing(kept)) notOwn = kept;
        return false;
    }
    history.steps.push_back(step);
    if (WriteList(programDir, history, beforeChange)) return true;
    history.steps.pop_back();
    (void)PutHistoryFile(kept, std::nullopt, beforeChange);
    if (!IsOwnOrMissing(IndexPath(programDir))) notOwn = IndexPath(programDir);
    return false;
}

}  // namespace

SaveHistory LoadSaveHistory(const std::string& programDir) {
    SaveHistory history = ReadStoredHistory(programDir).history;
    if (history.readable) SettleStepUnderWay(programDir, history);
    return history;
}

HistorySaveOutcome SaveWithHistory(const std::string& programDir, std::string_view fileName,
                                   const std::optional<std::string>& bytes, const std::string& description,
                                   const HistoryFileChange& beforeChange) {
    HistorySaveOutcome outcome;
    const std::string target = programDir + std::string(fileName);
    bool unreadable = false;
    const std::optional<std::string> replaced = ReadIfThere(target, unreadable);
    if (!unreadable && replaced == bytes) {
        outcome.saved = true;
        return outcome;
    }
    outcome.changed = true;

    const bool hadFolder = OwnPathKindOf(HistoryFolder(programDir)) != OwnPathKind::Missing;
    StoredHistory stored = OpenForChange(programDir, beforeChange);
    SaveHistory& history = stored.history;
    std::string notOwn = stored.notOwn;
    // A list that cannot be read gives way to a new one.
    if (!history.readable) history.steps.clear();
    history.readable = true;
    HistoryStep step;
    step.fileName = std::string(fileName);
    step.description = description;
    step.savedAt = static_cast<int64_t>(std::time(nullptr));
    step.hadFileBefore = replaced.has_value();
    step.before = CheckOfFile(replaced);
    step.hadFileAfter = bytes.has_value();
    step.after = CheckOfFile(bytes);
    step.checked = true;
    step.underWay = StepUnderWay::Saving;
    const bool kept =
        !unreadable && notOwn.empty() && BeginSave(programDir, history, step, replaced, notOwn, beforeChange);

    std::error_code error;
    if (!PutTarget(target, bytes, beforeChange, &outcome.errorNumber)) {
        if (kept) {
            history.steps.pop_back();
            // Should either not be done, the next opening rolls the save back all the same.
            (void)WriteList(programDir, history, beforeChange);
            (void)PutHistoryFile(KeptBeforePath(programDir, step.id), std::nullopt, beforeChange);
        }
        if (!hadFolder) fs::remove(PathOf(HistoryFolder(programDir)), error);  // only when empty
        return outcome;
    }
    outcome.saved = true;
    if (kept) {
        FinishSave(history.steps);
        (void)WriteList(programDir, history, beforeChange);  // else the next opening finishes it
        RemoveUnlistedKeptFiles(programDir, history, beforeChange);
        return outcome;
    }
    if (!hadFolder) fs::remove(PathOf(HistoryFolder(programDir)), error);  // a first save leaves nothing behind
    outcome.historyError = HistoryWriteError(programDir, target, notOwn);
    return outcome;
}

std::optional<std::size_t> NextStep(const SaveHistory& history, bool undo) {
    const auto& steps = history.steps;
    // The done steps come first: undo takes the last of them, redo the first undone one.
    const auto undone = std::find_if(steps.begin(), steps.end(), [](const HistoryStep& s) { return !s.done; });
    // With done, done, undone, the first undone step is at index 2: undo takes 1 and redo takes 2.
    // If all are done, undo takes the last and redo finds nothing; an empty list gives nothing for
    // both.
    if (undo ? undone == steps.begin() : undone == steps.end()) return std::nullopt;
    return static_cast<std::size_t>(undone - steps.begin()) - (undo ? 1 : 0);
}

namespace {

// The kept copy that undo (or redo) of step puts back: nothing for no file, or an error.
std::optional<std::string> ReadKeptCopy(const std::string& path, bool hadFile, bool checked, const FileCheck& check,
                                        std::string& error) {
    if (!hadFile) return std::nullopt;
    OwnFileRead read = ReadOwnFile(path, kMaxKeptLength);
    if (read.kind == OwnPathKind::Folder || read.kind == OwnPathKind::Other) {
        error = "the kept copy " + NotOwnText(path);
    } else if (!read.bytes) {
        error = "the kept copy " + path + " is missing or cannot be read";
    } else if (checked && CheckOf(*read.bytes) != check) {
        error = "the kept copy " + path + " is damaged: it is not the file that was kept";
    }
    return std::move(read.bytes);
}

// Undo and redo: the step's file is put back from one kept copy, after the file there is kept as the
// other, so that the opposite move restores it exactly. The list says the step is under way while the
// file is replaced.
HistoryStepOutcome SwapStep(const std::string& programDir, SaveHistory& history, std::size_t index, bool undo,
                            const HistoryFileChange& beforeChange) {
    HistoryStepOutcome outcome;
    HistoryStep& step = history.steps[index];
    const HistoryStep was = step;
    outcome.step = step;
    outcome.status = HistoryStepStatus::Failed;
    const std::string target = programDir + step.fileName;
    const std::string restoreFrom = undo ? KeptBeforePath(programDir, step.id) : KeptAfterPath(programDir, step.id);
    const std::string keepAs = undo ? KeptAfterPath(programDir, step.id) : KeptBeforePath(programDir, step.id);
    const bool restoreHasFile = undo ? step.hadFileBefore : step.hadFileAfter;
    const std::optional<std::string> restored =
        ReadKeptCopy(restoreFrom, restoreHasFile, step.checked, undo ? step.before : step.after, outcome.error);
    if (!outcome.error.empty()) return outcome;
    bool unreadable = false;
    const std::optional<std::string> replaced = ReadIfThere(target, unreadable);
    if (unreadable) {
        outcome.error = target + " cannot be read, so it cannot be kept for " + (undo ? "redo" : "undo");
        return outcome;
    }
    if (!IsOwnOrMissing(keepAs)) {
        outcome.error = "the kept copy " + NotOwnText(keepAs);
        return outcome;
    }

    // The step as it will be, and both its files' checks, for an older step too.
    step.checked = true;
    step.underWay = undo ? StepUnderWay::Undoing : StepUnderWay::Redoing;
    (undo ? step.before : step.after) = CheckOfFile(restored);
    (undo ? step.hadFileAfter : step.hadFileBefore) = replaced.has_value();
    (undo ? step.after : step.before) = CheckOfFile(replaced);
    if (!PutHistoryFile(keepAs, replaced, beforeChange)) {
        step = was;
        outcome.error = "unable to write " + keepAs;
        return outcome;
    }
    if (!WriteList(programDir, history, beforeChange)) {
        step = was;
        outcome.error = "unable to write " + IndexPath(programDir);
        return outcome;
    }
    if (!PutTarget(target, restored, beforeChange)) {
        step = was;
        (void)WriteList(programDir, history, beforeChange);  // else the next opening rolls it back
        outcome.error = "unable to write " + target;
        return outcome;
    }
    step.underWay = StepUnderWay::None;
    step.done = !undo;
    (void)WriteList(programDir, history, beforeChange);  // else the next opening finishes it
    outcome.status = HistoryStepStatus::Done;
    outcome.step = step;
    return outcome;
}

HistoryStepOutcome TakeStep(const std::string& programDir, bool undo, const HistoryFileChange& beforeChange) {
    StoredHistory stored = OpenForChange(programDir, beforeChange);
    HistoryStepOutcome outcome;
    if (!stored.history.readable) {
        outcome.status = HistoryStepStatus::Failed;
        outcome.error = stored.notOwn.empty() ? "the undo history " + IndexPath(programDir) + " cannot be read"
                                              : "the undo history " + NotOwnText(stored.notOwn);
        return outcome;
    }
    const auto next = NextStep(stored.history, undo);
    return next ? SwapStep(programDir, stored.history, *next, undo, beforeChange) : outcome;
}

}  // namespace

HistoryStepOutcome UndoLastSave(const std::string& programDir, const HistoryFileChange& beforeChange) {
    return TakeStep(programDir, true, beforeChange);
}

HistoryStepOutcome RedoLastUndo(const std::string& programDir, const HistoryFileChange& beforeChange) {
    return TakeStep(programDir, false, beforeChange);
}

bool IsInSaveHistory(const std::string& programDir, const std::string& path) {
    std::error_code error;
    const fs::path dir = fs::weakly_canonical(fs::absolute(PathOf(HistoryDir(programDir)), error), error);
    const fs::path file = fs::weakly_canonical(fs::absolute(PathOf(path), error), error);
    const auto [end, rest] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
    (void)rest;
    // The folder's path may end in an empty element for its trailing separator.
    return end == dir.end() || (std::next(end) == dir.end() && end->empty());
}

}  // namespace tarvelin
