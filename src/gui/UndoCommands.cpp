#include "gui/UndoCommands.h"

#include <QAction>
#include <QMenu>

#include "app/AppState.h"
#include "app/SaveHistory.h"
#include "app/Saves.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"
#include "gui/RomInfoPanel.h"
#include "gui/VisibleText.h"

namespace tarvelin {

namespace {

struct NextSteps {
    const HistoryStep* undo = nullptr;  // the newest done step
    const HistoryStep* redo = nullptr;  // the oldest undone one
};

// Steps are walked from oldest to newest, so the last done one wins for undo and the first undone
// one for redo: with done, done, undone, undone these are the second and the third. The pointers
// lead into history.steps, so the history must outlive the result.
NextSteps NextStepsOf(const SaveHistory& history) {
    NextSteps next;
    if (!history.readable) return next;
    for (const HistoryStep& step : history.steps) {
        if (step.done) next.undo = &step;
        if (!step.done && !next.redo) next.redo = &step;
    }
    return next;
}

}  // namespace

void UndoCommands::AddTo(QMenu& edit) {
    undo_ = edit.addAction(QStringLiteral("&Undo"));
    undo_->setObjectName("undo");
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = edit.addAction(QStringLiteral("&Redo"));
    redo_->setObjectName("redo");
    redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QObject::connect(undo_, &QAction::triggered, &edit, [this] { Step(true); });
    QObject::connect(redo_, &QAction::triggered, &edit, [this] { Step(false); });
    QObject::connect(&edit, &QMenu::aboutToShow, &edit, [this] { ShowSteps(); });
    // Outside the menu the keys always reach Step, which finds out what there is to do.
    QObject::connect(&edit, &QMenu::aboutToHide, &edit, [this] {
        undo_->setEnabled(true);
        redo_->setEnabled(true);
    });
}

void UndoCommands::ShowSteps() {
    // While a job runs the state is the job's: nothing can be undone, and nothing is read to say what.
    if (window_.IsJobPending()) {
        undo_->setText(QStringLiteral("&Undo"));
        undo_->setEnabled(false);
        redo_->setText(QStringLiteral("&Redo"));
        redo_->setEnabled(false);
        return;
    }
    const SaveHistory history = LoadSaveHistory(state_.programDir);
    const NextSteps next = NextStepsOf(history);
    const bool unsaved = CustomDatabaseUnsaved(state_);
    // Confirmed edits not saved yet are what Undo takes back first; a redo would drop them.
    const std::string undoing = unsaved ? kSaveCustomDescription : next.undo ? next.undo->description : "";
    undo_->setText(undoing.empty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo: %1").arg(VisibleText(undoing)));
    undo_->setEnabled(!undoing.empty());
    redo_->setText(next.redo ? QStringLiteral("&Redo: %1").arg(VisibleText(next.redo->description))
                             : QStringLiteral("&Redo"));
    redo_->setEnabled(next.redo && !unsaved);
}

void UndoCommands::Step(bool undo) {
    if (window_.IsJobPending()) return;
    // Edits not confirmed yet are asked about, as on leaving the ROM; the panel shows what the answer
    // left, also when no step is taken.
    if (window_.Panel().LeaveSelectedRom()) window_.Panel().ShowNewSelection();
    if (CustomDatabaseUnsaved(state_)) {
        if (!undo) return;
        if (!window_.Show(SaveCustomDatabaseFile(state_))) return;
    }
    const HistoryStepOutcome outcome = undo ? UndoLastSave(state_.programDir) : RedoLastUndo(state_.programDir);
    switch (outcome.status) {
        case HistoryStepStatus::Done: window_.ReloadFiles(); return;
        case HistoryStepStatus::NothingToDo: return;
        case HistoryStepStatus::Failed: break;
    }
    prompts_.Message(&window_, undo ? QStringLiteral("Unable To Undo") : QStringLiteral("Unable To Redo"),
                     QString::fromUtf8(kCaptionError), MessageStyle::OkExclamation,
                     Q(outcome.error) + QStringLiteral("; nothing was changed"));
}

}  // namespace tarvelin
