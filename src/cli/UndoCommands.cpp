// `tarvelin undo`, `tarvelin redo` and `tarvelin undo --list`: the history of the saves of tarvelw.cdb
// and tarvelw.ord that the window's Edit menu steps through too.
#include <cstdio>
#include <ctime>
#include <string>

#include "app/SaveHistory.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "cli/RomView.h"

namespace tarvelin {

namespace {

std::string LocalTime(int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r gives null when the year does not fit its field; the step is then still listed,
    // with "?" for its time.
    if (localtime_r(&time, &local) == nullptr) return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string StepLine(const HistoryStep& step) {
    return LocalTime(step.savedAt) + "  " + step.fileName + "  " + PrintableText(step.description);
}

int ListHistory(const std::string& programDir) {
    const SaveHistory history = LoadSaveHistory(programDir);
    // An unreadable history is an error with exit status 1, while a readable one without steps is
    // a normal answer with 0.
    if (!history.readable) {
        PrintError("the undo history in " + programDir + std::string(kHistoryDirName) + " cannot be read");
        return kExitFailed;
    }
    if (history.steps.empty()) {
        std::printf("no saves to undo in %s\n", programDir.c_str());
        return kExitOk;
    }
    // The steps are stored oldest first, so walking backwards shows the newest save at the top.
    // The width of 6 is that of "undone", which keeps the times in one column.
    for (auto it = history.steps.rbegin(); it != history.steps.rend(); ++it)
        std::printf("%-6s  %s\n", it->done ? "done" : "undone", StepLine(*it).c_str());
    return kExitOk;
}

// The step that undo (or redo) would take, without taking it.
int ShowNextStep(const std::string& programDir, bool undo) {
    const SaveHistory history = LoadSaveHistory(programDir);
    // NextStep gives an index into the steps, or nothing when there is no step to take. Having
    // nothing to do is a plain answer here, with exit status 0, whereas the real undo or redo
    // reports it as an error with 1.
    if (const auto next = NextStep(history, undo)) {
        std::printf("would %s: %s\n", undo ? "undo" : "redo", StepLine(history.steps[*next]).c_str());
    } else {
        std::printf("nothing to %s\n", undo ? "undo" : "redo");
    }
    std::printf("%s\n", kDryRunNothingSaved);
    return kExitOk;
}

int TakeStep(const GlobalOptions& global, bool undo, bool dryRun) {
    Session session(global);
    const std::string& programDir = session.state.programDir;
    // A dry run leaves before the lock is asked for: it changes nothing, so it need not wait for
    // another command or fail because the window is open.
    if (dryRun) return ShowNextStep(programDir, undo);
    // The lock must be held before the history is touched, since the step replaces a saved file
    // and the history with it must not change in between.
    if (!session.LockForChanges()) return kExitFailed;
    const HistoryStepOutcome outcome = undo ? UndoLastSave(programDir) : RedoLastUndo(programDir);
    switch (outcome.status) {
        case HistoryStepStatus::Done:
            std::printf("%s: %s\n", undo ? "Undo" : "Redo", PrintableText(outcome.step.description).c_str());
            return kExitOk;
        case HistoryStepStatus::NothingToDo:
            PrintError(undo ? "there is no save to undo" : "there is no undo to redo");
            return kExitFailed;
        // The other two statuses return from within the switch, so everything below it deals with
        // a failed step only.
        case HistoryStepStatus::Failed: break;
    }
    // A history damaged by hand or by a full disk stays so: the way out is a new one.
    const bool damaged = !LoadSaveHistory(programDir).readable || outcome.error.find("kept copy") != std::string::npos;
    // The advice to delete the history is given when it no longer loads, or when the error speaks
    // of a "kept copy". That second test matches the wording of the error text, so rewording that
    // message would silently drop the advice. For other failures the error stands alone, as the
    // history is still usable.
    PrintError(outcome.error + "; nothing was changed" +
               (damaged ? "; delete " + programDir + std::string(kHistoryDirName) + " to start the history anew"
                        : std::string()));
    return kExitFailed;
}

}  // namespace

void AddUndoCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    // Both flags live in one shared object because the parser writes them after this function has
    // returned and the action reads them later.
    struct UndoOptions {
        bool list = false;
        bool dryRun = false;
    };
    auto undoOptions = std::make_shared<UndoOptions>();
    auto* undo = app.add_subcommand("undo", "Take back the last save of the ROMs' settings or the menu order");
    undo->add_flag("--list", undoOptions->list, "Show the history, the newest save first");
    AddDryRunFlag(undo, undoOptions->dryRun);
    undo->footer(
        "Every change to tarvelw.cdb (the ROMs' own settings) and tarvelw.ord (the menu order) keeps the\n"
        "file it replaces, with what it did, in tarvelw.undo of the program directory: the last 20.\n"
        "undo puts back the file before the newest save that is not undone yet; redo takes the undo\n"
        "back. A new change after an undo drops what could have been redone. The window's Edit menu\n"
        "steps through the same history.\n\n"
        "Examples:\n"
        "  tarvelin undo --list\n"
        "  tarvelin undo\n"
        "  tarvelin redo");
    table.Add(undo, [&global, undoOptions] {
        // --list is tested first, so it wins when --dry-run is given too. It takes no lock, since
        // it only reads; the Session is there to find the program directory.
        if (undoOptions->list) {
            Session session(global);
            return ListHistory(session.state.programDir);
        }
        return TakeStep(global, true, undoOptions->dryRun);
    });

    auto redoDryRun = std::make_shared<bool>(false);
    auto* redo = app.add_subcommand("redo", "Take back the last undo");
    AddDryRunFlag(redo, *redoDryRun);
    redo->footer(
        "Puts back the file as the last undo found it. `tarvelin undo --list` shows what there is to redo.\n\n"
        "Examples:\n"
        "  tarvelin redo\n"
        "  tarvelin redo --dry-run");
    // The false selects redo: both commands run through TakeStep, which differs between them only
    // in the direction and the wording.
    table.Add(redo, [&global, redoDryRun] { return TakeStep(global, false, *redoDryRun); });
}

}  // namespace tarvelin
