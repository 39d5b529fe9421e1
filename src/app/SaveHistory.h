// The undo history of the files that the user's edits change, tarvelw.cdb and tarvelw.ord: every save
// first keeps the file that it replaces, with what the save did ("Exclude 5 ROMs"), in the folder
// tarvelw.undo of the program directory; undo puts a kept file back and redo takes the undo back.
// An undo is a save as well: it keeps the file it replaces, so that redo restores exactly what was
// there, a hand edit included. The last kMaxHistorySteps saves are kept.
//
// Usage:
//   if (!SaveWithHistory(dir, kCustomDatabaseFileName, FormatCustomDatabase(db), "Exclude 5 ROMs").saved) ...
//   const HistoryStepOutcome undone = UndoLastSave(dir);  // undone.step.description: "Exclude 5 ROMs"
//
// The history is written only while the program directory is locked for changes, as every save is.
// Each save, undo and redo first keeps its copy, then writes the list with its step under way, then
// replaces the file, then writes the list with the step done: a process killed at any point leaves
// what the next save, undo or redo needs to finish the step or to roll it back. That one also clears
// what killed runs left behind (new files never put in place, kept copies of no step).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ProgramFiles.h"

namespace tarvelin {

inline constexpr std::string_view kCustomDatabaseFileName = FileNameOf(ProgramFile::CustomDatabase);
inline constexpr std::string_view kMenuOrderFileName = FileNameOf(ProgramFile::MenuOrder);
// The folder of the history in the program directory, and its list of steps.
inline constexpr std::string_view kHistoryDirName = FileNameOf(ProgramFile::History);
inline constexpr std::string_view kHistoryIndexName = "steps";
inline constexpr int kMaxHistorySteps = 20;
// kMaxHistorySteps lines and one of a save under way, none much longer than its description: a
// longer list of steps is no list of ours, and is refused before anything is read.
inline constexpr uint64_t kMaxStepListBytes = 64 << 10;
// The largest step id that the list takes. A save past it numbers the steps anew from 1.
inline constexpr int kMaxStepId = 1'000'000'000;

// The length and CRC-32 of a file as a step saw it, which a kept copy must match to be put back.
struct FileCheck {
    uint64_t length = 0;
    uint32_t crc = 0;

    bool operator==(const FileCheck&) const = default;
};

// A save, undo or redo of a step that was begun: the list says so before the step's file is replaced,
// and whoever opens the history next finishes it or rolls it back, by what the file then holds.
enum class StepUnderWay { None, Saving, Undoing, Redoing };

struct HistoryStep {
    int id = 0;                 // numbers the step's kept files; grows with each save
    std::string fileName;       // kCustomDatabaseFileName or kMenuOrderFileName
    std::string description;    // what the save did: "Exclude 5 ROMs"
    int64_t savedAt = 0;        // seconds since 1970, UTC
    bool hadFileBefore = true;  // false: the save made the file; undo removes it
    // Whether the step left a file: the save, or for an undone step the file as it was undone (redo
    // puts it back, or removes the file again).
    bool hadFileAfter = true;
    bool done = true;  // false once undone: redo applies it again
    // The file before and after the step, as its kept copies (N.old, and N.new once undone) hold it.
    // A step of an older history has no checks (checked false): its copies are taken as they are.
    bool checked = false;
    FileCheck before = {};
    FileCheck after = {};
    StepUnderWay underWay = StepUnderWay::None;

    bool operator==(const HistoryStep&) const = default;
};

struct SaveHistory {
    std::vector<HistoryStep> steps;  // oldest first; the done steps come before the undone ones
    // False when the list of steps is there but could not be read: undo and redo refuse, and the next
    // save starts a new history.
    bool readable = true;
};

// The history of the program directory; none when it has no history yet. A step under way is shown
// as it will be once the next save, undo or redo has finished it or rolled it back; nothing is
// written. A history file that is not a file of its own (a symbolic link, a second name of another
// file, a FIFO; a tarvelw.undo that is no folder of its own) makes the history unreadable.
SaveHistory LoadSaveHistory(const std::string& programDir);

// The list of steps as its bytes hold it, steps under way included: the lines past the first
// kMaxHistorySteps (and one save under way), or a file longer than any list of steps, make it
// unreadable, as a line that is not a step does.
SaveHistory ParseSaveHistory(std::string_view bytes);

// The bytes of the list of steps, CR LF, as ParseSaveHistory reads them back.
std::string FormatSaveHistory(const SaveHistory& history);

// Called before each change to a file that a save, an undo or a redo makes (a write, which renames a
// new file over the old, or a removal), with the file's path: the tests stop the process there to see
// what a kill at that moment leaves.
using HistoryFileChange = std::function<void(const std::string& path)>;

struct HistorySaveOutcome {
    bool saved = false;    // the file now holds the new bytes (or is gone, for a removal)
    bool changed = false;  // the bytes differed from the file's: a step was kept
    // Set when the file was saved but its step could not be kept: the save cannot be undone.
    std::string historyError;
    int errorNumber = 0;  // not saved: the system's error number of what failed, when it gave one
};

// Replaces programDir + fileName with bytes, or removes it when bytes is nothing, after keeping the
// file it replaces as a new step described by description. A save that changes nothing keeps no step.
// A new step drops the undone ones, which can no longer be redone, and the oldest beyond
// kMaxHistorySteps. When the file cannot be written it is left as it was and no step is kept.
[[nodiscard]] HistorySaveOutcome SaveWithHistory(const std::string& programDir, std::string_view fileName,
                                                 const std::optional<std::string>& bytes,
                                                 const std::string& description,
                                                 const HistoryFileChange& beforeChange = {});

enum class HistoryStepStatus {
    Done,         // the step was undone (or redone)
    NothingToDo,  // no save to undo (or no undo to redo)
    Failed,       // nothing changed; error says why
};

struct HistoryStepOutcome {
    HistoryStepStatus status = HistoryStepStatus::NothingToDo;
    HistoryStep step;  // the step undone or redone
    std::string error;
};

// The index of the step that undo (or redo) would take next, or nothing.
std::optional<std::size_t> NextStep(const SaveHistory& history, bool undo);

// Puts back the file that the latest done save replaced, keeping the file it replaces for redo. A kept
// copy that is not what its step says (its length and CRC-32), or not a file of its own, is refused.
[[nodiscard]] HistoryStepOutcome UndoLastSave(const std::string& programDir,
                                              const HistoryFileChange& beforeChange = {});
// Applies the earliest undone step again: the file as it was when it was undone.
[[nodiscard]] HistoryStepOutcome RedoLastUndo(const std::string& programDir,
                                              const HistoryFileChange& beforeChange = {});

// Whether path lies in the history folder of programDir: its files are no output's and no input's.
bool IsInSaveHistory(const std::string& programDir, const std::string& path);

}  // namespace tarvelin
