// Fuzzes the undo history with arbitrary files: the list of steps, tarvelw.cdb and the kept copies.
// The input is cut at each "\n%%\n": the list, then tarvelw.cdb, then 1.old, 1.new, 2.old, 2.new and
// so on. Whatever they hold, a list that is read keeps to the 20 steps (ids growing and in range, the
// done steps first) and reads back as it is written; an undo or a redo either puts back a copy that
// its step's check matches or changes no file; a save always leaves a list that can be read; and
// nothing but the history's own files is ever written.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/SaveHistory.h"
#include "catalogue/RomIdentity.h"
#include "common/FileProbe.h"

using namespace tarvelin;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Pieces(std::string_view bytes) {
    constexpr std::string_view kCut = "\n%%\n";
    std::vector<std::string> pieces;
    for (;;) {
        const auto cut = bytes.find(kCut);
        pieces.emplace_back(bytes.substr(0, cut));
        if (cut == std::string_view::npos) return pieces;
        bytes.remove_prefix(cut + kCut.size());
    }
}

std::optional<std::string> Bytes(const std::string& path) {
    std::error_code error;
    if (!fs::exists(path, error)) return std::nullopt;
    return ReadWholeFile(path);
}

FileCheck CheckOf(const std::string& bytes) {
    return {bytes.size(), UpdateCrc32(0, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))};
}

void RequireWellFormed(const SaveHistory& history, bool settled) {
    if (!history.readable) {
        fuzz::Require(history.steps.empty(), "a list that cannot be read holds no step");
        return;
    }
    const auto& steps = history.steps;
    const bool saving = !steps.empty() && steps.back().underWay == StepUnderWay::Saving;
    fuzz::Require(steps.size() <= static_cast<std::size_t>(kMaxHistorySteps) + (saving ? 1 : 0),
                  "no more steps than are kept, and a save under way");
    int underWay = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        fuzz::Require(steps[i].id >= 1 && steps[i].id <= kMaxStepId, "an id in range");
        fuzz::Require(i == 0 || steps[i].id > steps[i - 1].id, "ids grow");
        fuzz::Require(steps[i].fileName == kCustomDatabaseFileName || steps[i].fileName == kMenuOrderFileName,
                      "a step of the history's two files only");
        if (steps[i].underWay != StepUnderWay::None) ++underWay;
        if (steps[i].underWay != StepUnderWay::Saving)
            fuzz::Require(i == 0 || !steps[i].done || steps[i - 1].done, "the done steps first");
    }
    fuzz::Require(underWay <= (settled ? 0 : 1), "at most one step under way, none once settled");
    const std::string written = FormatSaveHistory(history);
    const SaveHistory read = ParseSaveHistory(written);
    fuzz::Require(read.readable, "what is written can be read");
    fuzz::Require(FormatSaveHistory(read) == written, "and reads back as it was written");
}

// The names in the home and its history, each with its bytes: all that the steps may have changed.
std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().lexically_relative(dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

void RequireOnlyHistoryFiles(const std::string& home) {
    for (const std::string& name : NamesIn(home)) {
        const bool own = name == kCustomDatabaseFileName || name == kMenuOrderFileName || name == kHistoryDirName ||
                         name.starts_with(std::string(kHistoryDirName) + "/");
        fuzz::Require(own, "nothing but the history's own files is written");
        fuzz::Require(name.find("/.") == std::string::npos, "no new file is left behind");
    }
}

void RequireStep(const std::string& home, bool undo) {
    const SaveHistory history = LoadSaveHistory(home);
    const auto next = NextStep(history, undo);
    const std::optional<std::string> before = next ? Bytes(home + history.steps[*next].fileName) : std::nullopt;
    const HistoryStepOutcome outcome = undo ? UndoLastSave(home) : RedoLastUndo(home);
    RequireOnlyHistoryFiles(home);
    RequireWellFormed(LoadSaveHistory(home), true);
    if (outcome.status != HistoryStepStatus::Done) {
        if (next)
            fuzz::Require(Bytes(home + history.steps[*next].fileName) == before, "a refused step changes no file");
        return;
    }
    fuzz::Require(next.has_value(), "a step is only taken when there is one");
    const HistoryStep& step = outcome.step;
    const std::optional<std::string> now = Bytes(home + step.fileName);
    const bool hadFile = undo ? step.hadFileBefore : step.hadFileAfter;
    fuzz::Require(now.has_value() == hadFile, "the file is there when the step had one");
    if (now && history.steps[*next].checked)
        fuzz::Require(CheckOf(*now) == (undo ? step.before : step.after), "only a copy its check matches is put back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string home = fuzz::ScratchDir() + "home/";
    std::error_code error;
    fs::remove_all(home, error);
    fs::create_directories(home + std::string(kHistoryDirName), error);
    const std::vector<std::string> pieces = Pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::WriteFile(home + std::string(kHistoryDirName) + "/" + std::string(kHistoryIndexName), pieces[0]);
    if (pieces.size() > 1) fuzz::WriteFile(home + std::string(kCustomDatabaseFileName), pieces[1]);
    for (std::size_t i = 2; i < pieces.size() && i < 2 + 2 * 8; ++i) {
        const std::string name = std::to_string(i / 2) + (i % 2 ? ".new" : ".old");
        fuzz::WriteFile(home + std::string(kHistoryDirName) + "/" + name, pieces[i]);
    }

    RequireWellFormed(ParseSaveHistory(pieces[0]), false);
    RequireWellFormed(LoadSaveHistory(home), true);
    RequireStep(home, true);
    RequireStep(home, false);
    const HistorySaveOutcome saved = SaveWithHistory(home, kMenuOrderFileName, "00000001|a.nes\r\n", "Move a.nes");
    fuzz::Require(saved.saved && saved.historyError.empty(), "a save keeps its step");
    const SaveHistory after = LoadSaveHistory(home);
    fuzz::Require(after.readable, "a save leaves a list that can be read");
    fuzz::Require(!saved.changed || (!after.steps.empty() && after.steps.back().description == "Move a.nes"),
                  "its step the last");
    RequireWellFormed(after, true);
    RequireOnlyHistoryFiles(home);
    return 0;
}
