// The main window: the ROM list, the "Rom Info" panel, the output totals and the commands. It runs
// app/'s jobs one at a time on its job worker and presents what they return: their captions, the busy
// state, their messages and the list. A folder dropped on it becomes the ROM path; ".nes", ".zip" and
// ".7z" files dropped on it are copied into the ROM folder.
//
//   DesktopPrompts prompts;
//   QtMainWindow window(state, prompts, ExecutableDirectory(argv[0]));
//   window.show();
//   window.StartUp();   // finishes an interrupted split build, loads settings and databases, then scans
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QDialog>

#include "app/FirstRun.h"
#include "app/Jobs.h"
#include "app/Messages.h"
#include "app/Saves.h"
#include "gui/DialogUnits.h"
#include "gui/JobWorker.h"
#include "gui/MainWindowLayout.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStringListModel;

namespace tarvelin {

class CartridgeCommands;
class FilterBar;
class MenuOrderCommands;
class SelectedRomsCommands;
class UndoCommands;
class RomFolderWatch;
class RomTable;
struct AppState;
class Prompts;
class RomInfoPanel;

class QtMainWindow : public QDialog {
    Q_OBJECT

public:
    QtMainWindow(AppState& state, Prompts& prompts, std::string executableDir, QWidget* parent = nullptr);
    ~QtMainWindow() override;

    // The start-up job: settings and databases, then the scan.
    void StartUp();
    // The same job once the program's files have changed under the window (an undo).
    void ReloadFiles();
    // True from a job's start until the window has seen it end.
    bool IsJobPending() const { return jobPending_; }
    // Waits, handling events, until no job is pending.
    void WaitForJob();
    // The entry whose ROM the panel shows, or -1: the line that the window made current when it last
    // took a change of the selection. The list's selection model holds which lines are selected; a
    // Ctrl+click that leaves the panel's ROM the first of them moves only the list's current line.
    int SelectedEntry() const;
    // The list's selected line that a change of the selection makes the panel's (the current one
    // when it is selected, else the first selected), or -1.
    int SelectedListLine() const;
    // Every selected line that the filter shows, in list order.
    std::vector<int> SelectedListLines() const;
    // The list takes the focus (from a button that goes off).
    void FocusList();

    // Shows a message box of the program's, with its detail under it; the button pressed.
    Answer Show(const Message& message, const QString& detail = QString());
    // The same over many lines, which scroll in a list under their count.
    Answer ShowWithList(const Message& message, const QString& count, const QStringList& lines);
    // A warning of the window's own that no message id names (an emulator that cannot be run).
    void ShowWarning(const QString& text);
    // The list and the totals again from the state, with the selected entry selected again.
    void RefreshRomList();
    // The same with the line selected that the selected entry has moved to.
    void RefreshRomList(int selected);
    // Shows a save's messages; false when it did not save.
    bool Show(const SaveOutcome& outcome);
    // Selects these lines, with current the one whose ROM the panel shows.
    void SelectLines(const std::vector<int>& lines, int current);
    QListView* RomList() const { return romList_; }
    const RomListModel* RomLines() const { return romLines_; }
    RomInfoPanel& Panel() { return *panel_; }

    // A job: its caption and the busy state, work on the worker, then present on the window's
    // thread once the work has returned, in the busy state still, with what work returned (its
    // outcome), if anything. Refused while a job is pending (also while a job's end is shown, and in
    // the moment between the two jobs of a chain, when the controls are enabled), and once the
    // window closes.
    template <class Work, class Present>
    bool StartJob(JobStage stage, Work work, Present present) {
        if (jobPending_ || closing_) return false;
        jobPending_ = true;
        ChainJob(stage, std::move(work), std::move(present));
        return true;
    }
    // The messages of a build's end, with the list shown again after the first listAfter of them.
    void PresentBuildEnd(const BuildOutcome& outcome);

signals:
    // A job has started: the caption is its stage's and the busy set is disabled.
    void jobStarted();
    // A job (the start-up load and the scan after it counting as one) has ended and its thread is gone.
    void jobEnded();

protected:
    // The frame's margins are known once the window manager has framed the window: the frame is then
    // fitted to the screen, once.
    bool event(QEvent* event) override;
    // The list's viewport: a drag of its own lines moves their ROMs.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    // F1, F5, Ctrl+T, Ctrl+F, Ctrl+Q and Ctrl+O.
    void AddKeys();
    // The template's size, or what the layout needs when its texts take more room.
    void KeepMinimumSize();
    // A kept place and size, fitted to the screen it was on; maximised where it takes the whole
    // screen.
    void RestoreGeometry(const QRect& kept);
    // The frame made to fit the screen's free area, once its margins are known; false until then.
    bool FitFrame();

    // The same as StartJob, for the job that a job's present starts; begun runs once the busy state is
    // entered. Nothing is started once the window closes.
    template <class Work, class Present>
    void ChainJob(JobStage stage, Work work, Present present, const std::function<void()>& begun = nullptr) {
        using Outcome = std::invoke_result_t<Work&, const Progress&>;
        if constexpr (std::is_void_v<Outcome>) {
            BeginJob(stage, std::move(work), std::move(present), begun);
        } else {
            // The job writes its outcome and is gone before present reads it.
            auto outcome = std::make_shared<Outcome>();
            BeginJob(
                stage, [work = std::move(work), outcome](const Progress& progress) { *outcome = work(progress); },
                [present = std::move(present), outcome] { present(*outcome); }, begun);
        }
    }
    void BeginJob(JobStage stage, std::function<void(const Progress&)> work, std::function<void()> present,
                  const std::function<void()>& begun);
    void OnJobFinished();
    // What waits for the running job's end because it needs the state: a look at the ROM folder, the
    // filter, the scan's report. Each kind is queued once, and they run in the order they came.
    enum class Deferred { FolderLook, Filter, ScanReport };
    // Runs command at once when no job is pending, else queues it for the job's end.
    void WhenIdle(Deferred kind, std::function<void()> command);
    // The queue's commands, in order, until one of them starts a job.
    void RunDeferred();
    void EnterBusyState();
    // The caption back to the program's title, and the busy state left; "OK", "Cancel" and "Reset"
    // stay disabled until an edit enables them.
    void LeaveBusyState();
    void StartLoadSettings();
    void StartLoadPath();
    void ChainLoadPath();
    void PresentList(const ListSnapshot& list);
    void ClearRomList();
    // Watches the ROM folder and the files the last scan found, for the line that says it changed.
    void WatchRomFolder();

    // Commands.
    // The filter's count and the files that the last scan did not take, beside the list's title.
    void ShowNotTaken();
    // Hides the lines that the filter does not keep.
    void ApplyFilter();
    // The selected ROM stays selected while the filter shows it; once hidden, the first line shown
    // takes its place, unless it has unconfirmed edits.
    void FollowFilter();
    void OnMakeRom();
    void OnRefresh();
    void OnHelp();
    void OnOptions();
    void OnBrowseRomPath();
    // The guide's chooser of the emulator image: the path is taken and saved at once.
    void OnChooseEmulatorImage();
    // What a build lacks in the guide, and the paths for the about box, from the state: only while no
    // job is pending.
    void ShowGuide();
    // A folder from the chooser or a drop (empty: cancelled) becomes the ROM path; another folder is
    // scanned.
    void TakeRomPath(const QString& chosen);
    void OnSelectionChange();
    // The list's context menu: the order's commands, those for the selected ROMs, the cartridge's
    // and Open Menu ROM.
    void OnListMenu(const QPoint& at);
    // The same menu at a place of the screen (the list's or the table's).
    void ShowListMenu(const QPoint& at);
    // The list or the table, as "Table" says.
    void ShowView();
    void OnListMode();
    void SelectLine(int index);

    AppState& state_;
    Prompts& prompts_;
    std::string executableDir_;
    FilePlaces places_;  // the state's paths at the last look, for the about box that may open during a job
    DialogUnits units_;

    MainWindowControls ui_{};
    QListView* romList_ = nullptr;
    RomListModel* romLines_ = nullptr;
    std::vector<QWidget*> busySet_;      // in the order in which they are disabled
    QWidget* focusBeforeJob_ = nullptr;  // a control of the busy set that had the focus
    FilterBar* filterBar_ = nullptr;
    RomTable* table_ = nullptr;
    RomFolderWatch* folderWatch_ = nullptr;
    QString shownCount_;  // "12 of 731 shown" while the filter is active
    std::unique_ptr<RomInfoPanel> panel_;
    std::unique_ptr<MenuOrderCommands> order_;
    std::unique_ptr<SelectedRomsCommands> selectedRoms_;
    std::unique_ptr<CartridgeCommands> cartridge_;
    std::unique_ptr<UndoCommands> undo_;

    JobWorker worker_;
    std::function<void()> presentJob_;  // what the running job's end shows
    std::vector<std::pair<Deferred, std::function<void()>>> deferred_;
    bool jobPending_ = false;
    bool closing_ = false;
    bool saved_ = false;
    bool frameFitted_ = false;
    int shownLine_ = -1;  // the line the window itself selected last: the panel's
};

}  // namespace tarvelin
