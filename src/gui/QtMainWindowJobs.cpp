// The main window's jobs: the start-up chain, one job at a time on the worker, the queue of what
// waits for a job's end, and the folder watch that it serves.
#include "gui/QtMainWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStringListModel>
#include <QTableView>
#include <algorithm>
#include "app/AppState.h"
#include "app/DropPlan.h"
#include "app/InstalledPaths.h"
#include "app/Jobs.h"
#include "app/OptionsEdit.h"
#include "app/RomEdits.h"
#include "app/RomPathChoice.h"
#include "app/Saves.h"
#include "app/ScanReport.h"
#include "app/SplitBuild.h"
#include "catalogue/RomCatalogue.h"
#include "gui/AboutDialog.h"
#include "gui/CartridgeCommands.h"
#include "gui/ControlFactory.h"
#include "gui/FilterBar.h"
#include "gui/MainWindowLayout.h"
#include "gui/MenuOrderCommands.h"
#include "gui/MenuRomDialog.h"
#include "gui/OptionsDialog.h"
#include "gui/Prompts.h"
#include "gui/RomFolderWatch.h"
#include "gui/RomInfoPanel.h"
#include "gui/RomTable.h"
#include "gui/SelectedRomsCommands.h"
#include "gui/SetupGuide.h"
#include "gui/UndoCommands.h"
#include "gui/VisibleText.h"
#include "menurom/CartridgeFit.h"
#include "menurom/MenuList.h"
#include "settings/Settings.h"
#include "settings/WindowState.h"

namespace tarvelin {

void QtMainWindow::StartUp() {
    // A split build that was ended while it put its files in place, by this window or a command: the
    // window holds the directory's lock already.
    for (const Message& message : FinishInterruptedSplitBuild(state_.programDir)) ShowMessage(prompts_, this, message);
    StartLoadSettings();
}

void QtMainWindow::ReloadFiles() { StartLoadSettings(); }

void QtMainWindow::BeginJob(JobStage stage, std::function<void(const Progress&)> work, std::function<void()> present,
                            const std::function<void()>& begun) {
    // The window that closes waits only for the job that runs: the next one of its chain is not begun.
    if (closing_) return;
    setWindowTitle(Q(StageTitle(stage)));
    EnterBusyState();
    emit jobStarted();
    if (begun) begun();
    presentJob_ = std::move(present);
    worker_.Start(std::move(work));
}

void QtMainWindow::OnJobFinished() {
    // The job's end is shown in the busy state still; it may start the next job of a chain.
    const std::function<void()> present = std::move(presentJob_);
    presentJob_ = nullptr;
    present();
    if (worker_.IsRunning()) return;
    ApplyFilter();
    jobPending_ = false;
    FollowFilter();
    WatchRomFolder();
    ShowGuide();
    // What waited for the job now has the state; a window that closes has no use for it.
    if (closing_) deferred_.clear();
    RunDeferred();
    emit jobEnded();
}

void QtMainWindow::WhenIdle(Deferred kind, std::function<void()> command) {
    if (!jobPending_) {
        command();
        return;
    }
    if (std::none_of(deferred_.begin(), deferred_.end(), [kind](const auto& queued) { return queued.first == kind; }))
        deferred_.emplace_back(kind, std::move(command));
}

void QtMainWindow::RunDeferred() {
    // A command may show a message, and a job started meanwhile keeps the rest for its own end.
    while (!deferred_.empty() && !jobPending_) {
        const std::function<void()> command = std::move(deferred_.front().second);
        deferred_.erase(deferred_.begin());
        command();
    }
}

void QtMainWindow::WatchRomFolder() {
    std::vector<std::string> names;
    names.reserve(state_.romFolderStamps.size());
    for (const FileStamp& stamp : state_.romFolderStamps) names.push_back(stamp.name);
    // The look runs only while no job is pending (through the queue): the state is the window's then.
    folderWatch_->Watch(state_.settings.rompath, names, [this] { return RomFolderChangedSinceScan(state_); });
}

void QtMainWindow::StartLoadSettings() {
    StartJob(
        JobStage::LoadingSettings, [this](const Progress&) { RunLoadSettings(state_); },
        [this] {
            LeaveBusyState();
            ChainLoadPath();
        });
}

void QtMainWindow::StartLoadPath() {
    if (jobPending_) return;
    jobPending_ = true;
    ChainLoadPath();
}

void QtMainWindow::ChainLoadPath() {
    ui_.romPathField->setText(Q(state_.settings.rompath));
    ChainJob(
        JobStage::LoadingPath, [this](const Progress& progress) { return RunScan(state_, progress); },
        [this](const ScanOutcome& outcome) {
            for (const Message& message : outcome.messages) Show(message);
            // A new list, its first line selected. A folder that could not be read leaves no ROM: the
            // panel and the totals show none of those that were listed before.
            PresentList(Snapshot(state_));
            const int selected = SelectedEntry();
            panel_->SetName(selected >= 0 ? Q(state_.catalogue.entries[selected].current.title) : QString());
            panel_->Show();
            LeaveBusyState();
        },
        // The list empties as the scan begins, and the line that the folder changed goes.
        [this] {
            ClearRomList();
            ui_.folderChanged->hide();
        });
}

void QtMainWindow::PresentBuildEnd(const BuildOutcome& outcome) {
    ApplyBuildOutcome(state_, outcome);
    for (std::size_t i = 0; i < outcome.messages.size(); ++i) {
        if (outcome.refreshesList && i == outcome.listAfter) RefreshRomList();
        Show(outcome.messages[i]);
    }
    if (outcome.refreshesList && outcome.listAfter >= outcome.messages.size()) RefreshRomList();
    LeaveBusyState();
}

void QtMainWindow::WaitForJob() {
    // The job's end may be showing a message, so events go on being handled meanwhile.
    while (jobPending_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace tarvelin
