// The main window: the ROM list, the "Rom Info" panel, the output totals and the commands. It carries
// out the window operations for the jobs, which it runs one at a time on a worker thread; a job's
// calls are done on the window's thread while the job waits. A folder dropped on it becomes the ROM
// path; ".nes", ".zip" and ".7z" files dropped on it are copied into the ROM folder.
//
//   DesktopPrompts prompts;
//   QtMainWindow window(state, prompts, ExecutableDirectory(argv[0]));
//   window.show();
//   window.StartUp();   // loads settings and databases, then scans the ROM path
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QDialog>
#include <QThread>

#include "app/JobRunner.h"
#include "app/MainWindow.h"
#include "app/Messages.h"
#include "gui/DialogUnits.h"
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

class FilterBar;
struct AppState;
class Prompts;
class RomInfoPanel;

class QtMainWindow : public QDialog, public MainWindow {
    Q_OBJECT

public:
    QtMainWindow(AppState& state, Prompts& prompts, std::string executableDir, QWidget* parent = nullptr);
    ~QtMainWindow() override;

    // The start-up job: settings and databases, then the scan.
    void StartUp();
    // True from a job's start until the window has seen it end.
    bool IsJobPending() const { return jobPending_; }
    // Waits, handling events, until no job is pending.
    void WaitForJob();
    // The list's selected line whose ROM the panel shows (the current one when it is selected, else
    // the first selected), or -1.
    int SelectedListLine() const;
    // Every selected line that the filter shows, in list order.
    std::vector<int> SelectedListLines() const;
    // The list takes the focus (from a button that goes off).
    void FocusList();

    void SetStatusTitle(const std::string& text) override;
    void DisableControls() override;
    void EnableControls() override;
    void NotifyJobFinished() override;
    void SetProgress(int percent) override;
    Answer ShowMessage(const std::string& text, const std::string& caption, MessageStyle style) override;
    void ShowRomPath(const std::string& path) override;
    void ClearRomList() override;
    void AddRomListLines(const std::vector<std::string>& lines) override;
    void SelectRomListLine(int index) override;
    void ShowOutputInfo(const std::string& count, const std::string& size, const std::string& unit) override;
    void SetNameBox(const std::string& text) override;
    void ShowRomInfo() override;

signals:
    // A job has ended and its thread is gone.
    void jobEnded();
    // A window operation has been carried out (on the window's thread), by its name.
    void operationDone(const QString& name);

protected:
    // The list's viewport: a drag of its own lines moves their ROMs.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void RunCallAcross();
    void OnJobThreadDone();

private:
    // Runs f on the window's thread and returns its result: at once when already there, else through
    // Qt's blocking queued call, which the job's thread waits for. While a job is pending the window
    // handles events whatever it does (WaitForJob, modal prompts), so such a call is always delivered.
    template <class F>
    auto OnWindowThread(F&& f) -> std::invoke_result_t<F&> {
        using Result = std::invoke_result_t<F&>;
        if (QThread::currentThread() == thread()) return f();
        if constexpr (std::is_void_v<Result>) {
            CallAcross([&] { f(); });
        } else {
            Result result{};
            CallAcross([&] { result = f(); });
            return result;
        }
    }
    void CallAcross(const std::function<void()>& call);

    void BuildControls();
    // The template's size, or what the layout needs when its texts take more room.
    void KeepMinimumSize();
    // A kept place and size, fitted to the screen it was on.
    void RestoreGeometry(const QRect& kept);

    bool StartJob(std::function<void()> job);
    void StartLoadSettings();
    void StartLoadPath();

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
    // A folder from the chooser or a drop (empty: cancelled) becomes the ROM path; another folder is
    // scanned.
    void TakeRomPath(const QString& chosen);
    void OnSelectionChange();
    void OnMoveUp();
    void OnMoveDown();
    // The list's context menu: Move to Top, Move to Bottom, Sort by Title, the commands for the
    // selected ROMs, the cartridge's and Open Menu ROM.
    void OnListMenu(const QPoint& at);
    // A context menu's commands; each entry runs when its action is chosen.
    using MenuCommands = std::vector<std::pair<QAction*, std::function<void()>>>;
    void MoveSelectedTo(int to);
    void SortListByTitle();
    // After a move: the list again, and the order kept in tarvelw.ord.
    void OrderChanged();
    // The context menu's cartridge commands, after a separator.
    MenuCommands AddCartridgeActions(QMenu& menu);
    // Before any build: false, after the message or the question, when there is nothing to build.
    bool MayBuild();
    void OnMakeRomsSplit();
    void OnKeepOneVersion();
    void OnListMode();

    void SelectLine(int index);
    // Selects these lines, with current the one whose ROM the panel shows.
    void SelectLines(const std::vector<int>& lines, int current);
    // The context menu's commands for the selected ROMs.
    MenuCommands AddSelectedRomsActions(QMenu& menu);
    // One change made to every selected ROM, confirmed as "OK" confirms one ROM, after one question:
    // asked for several ROMs, or for one too with alwaysAsk, and never in expert mode.
    void ChangeSelectedRoms(const std::function<void(AppState&, int)>& change, const Message& question, bool alwaysAsk);
    // A drop of list lines at a place of the viewport; false when it is not one.
    bool DropListLines(const QMimeData* mime, const QPoint& at);
    void Done(const char* operation);

    AppState& state_;
    Prompts& prompts_;
    std::string executableDir_;
    DialogUnits units_;

    MainWindowControls ui_{};
    QListView* romList_ = nullptr;
    RomListModel* romLines_ = nullptr;
    std::vector<QWidget*> busySet_;      // in the order in which they are disabled
    QWidget* focusBeforeJob_ = nullptr;  // a control of the busy set that had the focus
    FilterBar* filterBar_ = nullptr;
    QString shownCount_;  // "12 of 731 shown" while the filter is active
    std::unique_ptr<RomInfoPanel> panel_;

    JobRunner jobs_;
    bool jobPending_ = false;
    bool closing_ = false;
    bool saved_ = false;
    int selectingLine_ = 0;  // above 0 while the window itself changes the list's selection
    int shownLine_ = -1;     // the line the window itself selected last

    // The call that the job's thread hands to the window's thread. It goes through this atomic
    // rather than inside Qt's queued event: Qt's libraries are not built with ThreadSanitizer, which
    // would see no order between the two threads' accesses of the call's data.
    std::atomic<const std::function<void()>*> callAcross_{nullptr};
};

}  // namespace tarvelin
