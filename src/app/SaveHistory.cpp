#include "app/SaveHistory.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/FileProbe.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"

namespace tarvelin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "# Tarvelin undo history: one save a line, the oldest first";
// Larger files than any custom database or order are not kept: they are no file of ours.
constexpr uint64_t kMaxKeptLength = 64ull << 20;

std::string HistoryDir(const std::string& programDir) { return programDir + std::string(kHistoryDirName) + "/"; }

std::string IndexPath(const std::string& programDir) { return HistoryDir(programDir) + std::string(kHistoryIndexName); }

// The file kept of a step: the one its save replaced, or the one its undo replaced.
std::string KeptBeforePath(const std::string& programDir, int id) {
    return HistoryDir(programDir) + std::to_string(id) + ".old";
}
std::string KeptAfterPath(const std::string& programDir, int id) {
    return HistoryDir(programDir) + std::to_string(id) + ".new";
}

bool IsHistoryFileName(std::string_view name) { return name == kCustomDatabaseFileName || name == kMenuOrderFileName; }

std::vector<std::string_view> Fields(std::string_view line, std::size_t count) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < count) {
        const auto bar = line.find('|');
        if (bar == std::string_view::npos) break;
        fields.push_back(line.substr(0, bar));
        line.remove_prefix(bar + 1);
    }
    fields.push_back(line);  // the description, which may hold "|" itself
    return fields;
}

bool ParseNumber(std::string_view text, int64_t& value) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = std::stoll(std::string(text));
    return true;
}

// One line "ID|FILE|OLD|NEW|TIME|DESCRIPTION": OLD "kept" or "none", NEW "-" while the step is done,
// else "kept" or "none"; false when the line is not one.
bool ParseStepLine(std::string_view line, HistoryStep& step) {
    const auto fields = Fields(line, 6);
    if (fields.size() != 6) return false;
    int64_t id = 0;
    if (!ParseNumber(fields[0], id) || id <= 0 || id > 1'000'000'000 || !ParseNumber(fields[4], step.savedAt))
        return false;
    step.id = static_cast<int>(id);
    step.fileName = std::string(fields[1]);
    // Only our two files: a list written by hand never makes an undo write anything else.
    if (!IsHistoryFileName(step.fileName)) return false;
    if (fields[2] != "kept" && fields[2] != "none") return false;
    step.hadFileBefore = fields[2] == "kept";
    if (fields[3] != "-" && fields[3] != "kept" && fields[3] != "none") return false;
    step.done = fields[3] == "-";
    step.hadFileAfter = fields[3] != "none";
    step.description = std::string(fields[5]);
    return true;
}

// The done steps first, each id once and growing.
bool IsInOrder(const std::vector<HistoryStep>& steps) {
    for (std::size_t i = 1; i < steps.size(); ++i)
        if (steps[i].id <= steps[i - 1].id || (steps[i].done && !steps[i - 1].done)) return false;
    return true;
}

std::optional<std::string> ReadIfThere(const std::string& path, bool& unreadable) {
    std::error_code error;
    unreadable = false;
    if (!fs::exists(fs::symlink_status(path, error)) && !fs::exists(path, error)) return std::nullopt;
    auto bytes = ReadWholeFile(path, kMaxKeptLength);
    if (!bytes) unreadable = true;
    return bytes;
}

// Writes or removes path; false when it could not be, with the error number in *errorNumber.
bool PutFile(const std::string& path, const std::optional<std::string>& bytes, int* errorNumber = nullptr) {
    if (bytes) return ReplaceFileWith(path, *bytes, errorNumber);
    std::error_code error;
    fs::remove(path, error);
    if (errorNumber) *errorNumber = error.value();
    return !error;
}

void RemoveKeptFiles(const std::string& programDir, const HistoryStep& step) {
    std::error_code error;
    fs::remove(KeptBeforePath(programDir, step.id), error);
    fs::remove(KeptAfterPath(programDir, step.id), error);
}

bool WriteHistory(const std::string& programDir, const SaveHistory& history) {
    return ReplaceFileWith(IndexPath(programDir), FormatSaveHistory(history));
}

std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

// Undo and redo: the step's file is put back from one kept copy, after the file there is kept as the
// other, so that the opposite move restores it exactly.
HistoryStepOutcome SwapStep(const std::string& programDir, SaveHistory& history, std::size_t index, bool undo) {
    HistoryStepOutcome outcome;
    HistoryStep& step = history.steps[index];
    outcome.step = step;
    const std::string target = programDir + step.fileName;
    const std::string restoreFrom = undo ? KeptBeforePath(programDir, step.id) : KeptAfterPath(programDir, step.id);
    const std::string keepAs = undo ? KeptAfterPath(programDir, step.id) : KeptBeforePath(programDir, step.id);
    const bool restoreHasFile = undo ? step.hadFileBefore : step.hadFileAfter;
    outcome.status = HistoryStepStatus::Failed;

    std::optional<std::string> restored;
    if (restoreHasFile) {
        restored = ReadWholeFile(restoreFrom, kMaxKeptLength);
        if (!restored) {
            outcome.error = "the kept copy " + restoreFrom + " is missing or cannot be read";
            return outcome;
        }
    }
    bool unreadable = false;
    const std::optional<std::string> replaced = ReadIfThere(target, unreadable);
    if (unreadable) {
        outcome.error = target + " cannot be read, so it cannot be kept for " + (undo ? "redo" : "undo");
        return outcome;
    }
    if (!PutFile(keepAs, replaced)) {
        outcome.error = "unable to write " + keepAs;
        return outcome;
    }
    if (!PutFile(target, restored)) {
        outcome.error = "unable to write " + target;
        return outcome;
    }
    if (undo) {
        step.hadFileAfter = replaced.has_value();
    } else {
        step.hadFileBefore = replaced.has_value();
    }
    step.done = !undo;
    if (!WriteHistory(programDir, history)) {
        // The history would no longer match the file: the file goes back as it was.
        (void)PutFile(target, replaced);
        outcome.error = "unable to write " + IndexPath(programDir);
        return outcome;
    }
    outcome.status = HistoryStepStatus::Done;
    outcome.step = step;
    return outcome;
}

HistoryStepOutcome LoadForStep(const std::string& programDir, SaveHistory& history) {
    history = LoadSaveHistory(programDir);
    HistoryStepOutcome outcome;
    if (!history.readable) {
        outcome.status = HistoryStepStatus::Failed;
        outcome.error = "the undo history " + IndexPath(programDir) + " cannot be read";
    }
    return outcome;
}

}  // namespace

SaveHistory LoadSaveHistory(const std::string& programDir) {
    SaveHistory history;
    const std::string path = IndexPath(programDir);
    std::error_code error;
    if (!fs::exists(path, error)) return history;
    TextLines lines(path);
    if (!lines.IsOpen()) {
        history.readable = false;
        return history;
    }
    for (std::string line; lines.NextLine(line);) {
        if (line.empty() || line.front() == '#') continue;
        HistoryStep step;
        if (!ParseStepLine(line, step)) {
            history.readable = false;
            history.steps.clear();
            return history;
        }
        history.steps.push_back(step);
    }
    if (!IsInOrder(history.steps)) {
        history.readable = false;
        history.steps.clear();
    }
    return history;
}

std::string FormatSaveHistory(const SaveHistory& history) {
    std::string text = std::string(kHeader) + kLineEnd;
    for (const HistoryStep& step : history.steps) {
        text += std::to_string(step.id) + "|" + step.fileName + "|" + (step.hadFileBefore ? "kept" : "none") + "|" +
                (step.done           ? "-"
                 : step.hadFileAfter ? "kept"
                                     : "none") +
                "|" + std::to_string(step.savedAt) + "|" + OneLine(step.description) + kLineEnd;
    }
    return text;
}

HistorySaveOutcome SaveWithHistory(const std::string& programDir, std::string_view fileName,
                                   const std::optional<std::string>& bytes, const std::string& description) {
    HistorySaveOutcome outcome;
    const std::string target = programDir + std::string(fileName);
    bool unreadable = false;
    const std::optional<std::string> replaced = ReadIfThere(target, unreadable);
    if (!unreadable && replaced == bytes) {
        outcome.saved = true;
        return outcome;
    }
    outcome.changed = true;

    SaveHistory history = LoadSaveHistory(programDir);
    HistoryStep step;
    step.id = 1;
    for (const HistoryStep& old : history.steps) step.id = std::max(step.id, old.id + 1);
    step.fileName = std::string(fileName);
    step.description = OneLine(description);
    step.savedAt = static_cast<int64_t>(std::time(nullptr));
    step.hadFileBefore = replaced.has_value();

    std::error_code error;
    fs::create_directories(HistoryDir(programDir), error);
    bool kept = !unreadable && PutFile(KeptBeforePath(programDir, step.id), replaced);
    if (!PutFile(target, bytes, &outcome.errorNumber)) {
        RemoveKeptFiles(programDir, step);
        fs::remove(HistoryDir(programDir), error);  // only when empty: a first save leaves nothing behind
        outcome.saved = false;
        return outcome;
    }
    outcome.saved = true;
    if (kept) {
        // Redo goes no further than a new save; the oldest steps make room for it.
        auto& steps = history.steps;
        const auto firstUndone = std::find_if(steps.begin(), steps.end(), [](const HistoryStep& s) { return !s.done; });
        for (auto it = firstUndone; it != steps.end(); ++it) RemoveKeptFiles(programDir, *it);
        steps.erase(firstUndone, steps.end());
        steps.push_back(step);
        const auto excess = static_cast<std::ptrdiff_t>(steps.size()) - kMaxHistorySteps;
        if (excess > 0) {
            for (auto it = steps.begin(); it != steps.begin() + excess; ++it) RemoveKeptFiles(programDir, *it);
            steps.erase(steps.begin(), steps.begin() + excess);
        }
        history.readable = true;
        kept = WriteHistory(programDir, history);
    }
    if (!kept) {
        RemoveKeptFiles(programDir, step);
        fs::remove(HistoryDir(programDir), error);
        outcome.historyError = "the undo history in " + HistoryDir(programDir) +
                               " could not be written: this save of " + target + " cannot be undone";
    }
    return outcome;
}

std::optional<std::size_t> NextStep(const SaveHistory& history, bool undo) {
    const auto& steps = history.steps;
    // The done steps come first: undo takes the last of them, redo the first undone one.
    const auto undone = std::find_if(steps.begin(), steps.end(), [](const HistoryStep& s) { return !s.done; });
    if (undo ? undone == steps.begin() : undone == steps.end()) return std::nullopt;
    return static_cast<std::size_t>(undone - steps.begin()) - (undo ? 1 : 0);
}

namespace {

HistoryStepOutcome TakeStep(const std::string& programDir, bool undo) {
    SaveHistory history;
    HistoryStepOutcome outcome = LoadForStep(programDir, history);
    if (outcome.status == HistoryStepStatus::Failed) return outcome;
    const auto next = NextStep(history, undo);
    return next ? SwapStep(programDir, history, *next, undo) : outcome;
}

}  // namespace

HistoryStepOutcome UndoLastSave(const std::string& programDir) { return TakeStep(programDir, true); }

HistoryStepOutcome RedoLastUndo(const std::string& programDir) { return TakeStep(programDir, false); }

bool IsInSaveHistory(const std::string& programDir, const std::string& path) {
    std::error_code error;
    const fs::path dir = fs::weakly_canonical(fs::absolute(HistoryDir(programDir), error), error);
    const fs::path file = fs::weakly_canonical(fs::absolute(path, error), error);
    const auto [end, rest] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
    (void)rest;
    // The folder's path may end in an empty element for its trailing separator.
    return end == dir.end() || (std::next(end) == dir.end() && end->empty());
}

}  // namespace tarvelin
