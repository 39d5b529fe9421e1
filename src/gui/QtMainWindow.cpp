#include "gui/QtMainWindow.h"

#include <algorithm>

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
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStringListModel>
#include <QTableView>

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
#include "common/Paths.h"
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

namespace {

// The local files and folders of a drag, in its order.
std::vector<std::string> LocalPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

}  // namespace

QtMainWindow::QtMainWindow(AppState& state, Prompts& prompts, std::string executableDir, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts), executableDir_(std::move(executableDir)),
      places_(FilePlacesOf(state, executableDir_)), units_(DialogFont()) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Q(IdleTitle()));
    setWindowIcon(ProgramIcon());
    setFont(DialogFont());
    setAcceptDrops(true);
    BuildControls();
    connect(&worker_, &JobWorker::stageReached, this, [this](JobStage stage) { setWindowTitle(Q(StageTitle(stage))); });
    connect(&worker_, &JobWorker::percentReached, this,
            [this](int percent) { ui_.progress->setValue(qBound(0, percent, 100)); });
    connect(&worker_, &JobWorker::finished, this, &QtMainWindow::OnJobFinished);
    // The template's size is the first size and the smallest, unless the texts need more.
    KeepMinimumSize();
    resize(minimumSize());
    if (const auto kept = LoadWindowState(state_.WindowStatePath())) {
        RestoreGeometry(QRect(kept->x, kept->y, kept->width, kept->height));
        state_.listMode = kept->tableView ? ListMode::Info : kept->listMode;
        (kept->tableView                    ? ui_.tableMode
         : kept->listMode == ListMode::Menu ? ui_.menuMode
                                            : ui_.infoMode)
            ->setChecked(true);
        ShowView();
    }
}

void QtMainWindow::KeepMinimumSize() {
    setMinimumSize(MainWindowFirstSize(units_, ui_.menuBar).expandedTo(layout()->minimumSize()));
}

void QtMainWindow::RestoreGeometry(const QRect& kept) {
    // A place on a screen that is gone (a monitor unplugged) is left to the desktop.
    QScreen* screen = QGuiApplication::screenAt(kept.topLeft());
    const bool placed = screen != nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect fitted = kept;
    if (screen) fitted = FitToScreen(kept, screen->availableGeometry(), minimumSize());
    // The frame is not known before the window shows: the window is fitted first, its frame then.
    resize(fitted.size());
    if (placed) move(fitted.topLeft());
    if (screen && TakesWholeScreen(kept.size(), screen->availableGeometry()))
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool QtMainWindow::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    const QEvent::Type type = event->type();
    if (!frameFitted_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
        frameFitted_ = FitFrame();
    return handled;
}

bool QtMainWindow::FitFrame() {
    // A maximised or full-screen window is the window manager's to fit; it is fitted once it is not.
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return false;
    const QRect frame = frameGeometry();
    const QRect inside = geometry();
    // Until the window manager has framed it, the frame is the window itself.
    if (frame == inside || !screen()) return false;
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                           frame.bottom() - inside.bottom());
    const QRect fitted = FitFrameToScreen(frame, margins, screen()->availableGeometry(), minimumSize());
    if (fitted == frame) return true;
    resize(fitted.size().shrunkBy(margins));
    move(fitted.topLeft());
    return true;
}

QtMainWindow::~QtMainWindow() { WaitForJob(); }

void QtMainWindow::BuildControls() {
    ui_ = LayOutMainWindow(this, units_);
    busySet_ = ui_.BusySet();
    romList_ = ui_.romList;
    romLines_ = ui_.romLines;
    filterBar_ = new FilterBar(ui_.filter, ui_.marks, this);
    // While a job runs the catalogue is the job's: what is typed then is applied when it ends.
    connect(filterBar_, &FilterBar::changed, this, [this] {
        WhenIdle(Deferred::Filter, [this] {
            ApplyFilter();
            FollowFilter();
        });
    });
    // A click on the count names the files and why they were not taken.
    connect(ui_.notTaken, &QLabel::linkActivated, this, [this] {
        WhenIdle(Deferred::ScanReport, [this] {
            const ScanReport report = ScanReportOf(state_);
            QStringList lines;
            for (const std::string& line : ScanReportLines(report, state_.catalogue, kSubfoldersHintWindow))
                lines << VisibleText(line);
            prompts_.MessageWithList(this, QStringLiteral("What the last scan of the Rom Path left out or marked:"),
                                     Q(ScanReportSummary(report)), MessageStyle::OkInformation, QString(), lines);
        });
    });
    panel_ = std::make_unique<RomInfoPanel>(*this, ui_.panel, state_, prompts_);
    order_ = std::make_unique<MenuOrderCommands>(*this, state_);
    selectedRoms_ = std::make_unique<SelectedRomsCommands>(*this, state_, ui_.panel);
    cartridge_ = std::make_unique<CartridgeCommands>(*this, state_);
    undo_ = std::make_unique<UndoCommands>(*this, state_, prompts_);
    QMenu* edit = ui_.menuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName("editMenu");
    undo_->AddTo(*edit);
    // A changed folder is only shown; the line's link refreshes. The look compares the folder with
    // the last scan's findings in the state, so it waits for a running job's end.
    folderWatch_ = new RomFolderWatch(this);
    connect(folderWatch_, &RomFolderWatch::settled, this,
            [this] { WhenIdle(Deferred::FolderLook, [this] { folderWatch_->Look(); }); });
    connect(folderWatch_, &RomFolderWatch::changed, this,
            [this](bool differs) { ui_.folderChanged->setVisible(differs); });
    connect(ui_.folderChanged, &QLabel::linkActivated, this, &QtMainWindow::OnRefresh);
    connect(ui_.guide, &SetupGuide::chooseRomFolder, this, &QtMainWindow::OnBrowseRomPath);
    connect(ui_.guide, &SetupGuide::chooseEmulatorImage, this, &QtMainWindow::OnChooseEmulatorImage);

    auto onClick = [this](QAbstractButton* button, void (QtMainWindow::*command)()) {
        connect(button, &QAbstractButton::clicked, this, command);
    };
    onClick(ui_.makeRom, &QtMainWindow::OnMakeRom);
    onClick(ui_.refresh, &QtMainWindow::OnRefresh);
    connect(ui_.exit, &QPushButton::clicked, this, &QtMainWindow::close);
    AddKeys();
    onClick(ui_.help, &QtMainWindow::OnHelp);
    onClick(ui_.options, &QtMainWindow::OnOptions);
    onClick(ui_.browseRomPath, &QtMainWindow::OnBrowseRomPath);
    connect(romList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &QtMainWindow::OnSelectionChange);
    onClick(ui_.infoMode, &QtMainWindow::OnListMode);
    onClick(ui_.menuMode, &QtMainWindow::OnListMode);
    onClick(ui_.tableMode, &QtMainWindow::OnListMode);
    table_ = new RomTable(ui_.romTable, romList_);
    ui_.romTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_.romTable, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowListMenu(ui_.romTable->viewport()->mapToGlobal(at)); });
    connect(ui_.up, &QPushButton::clicked, this, [this] { order_->MoveUp(); });
    romList_->setContextMenuPolicy(Qt::CustomContextMenu);
    romList_->viewport()->installEventFilter(this);
    connect(romList_, &QListView::customContextMenuRequested, this, &QtMainWindow::OnListMenu);
    connect(ui_.down, &QPushButton::clicked, this, [this] { order_->MoveDown(); });
}

void QtMainWindow::AddKeys() {
    // The keys of the commands; their buttons and tips stay as they are.
    const auto shortcut = [this](QKeySequence keys, void (QtMainWindow::*slot)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_F1), &QtMainWindow::OnHelp);
    shortcut(QKeySequence(Qt::Key_F5), &QtMainWindow::OnRefresh);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this), &QShortcut::activated, this,
            [this] { cartridge_->TryInEmulator(); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, filterBar_,
            &FilterBar::Focus);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, &QtMainWindow::close);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, this, [this] {
        if (!jobPending_) OpenMenuRomFile(this, state_, prompts_);
    });
}

// --- what the jobs show ------------------------------------------------------------------------------

void QtMainWindow::EnterBusyState() {
    // A disabled control would hand the focus to the next one, a button the user did not choose: the
    // list keeps it meanwhile, and it goes back afterwards.
    QWidget* focused = focusWidget();
    if (std::find(busySet_.begin(), busySet_.end(), focused) != busySet_.end()) {
        focusBeforeJob_ = focused;
        romList_->setFocus(Qt::OtherFocusReason);
    }
    for (QWidget* control : busySet_) control->setEnabled(false);
    ui_.guide->SetButtonsEnabled(false);
}

void QtMainWindow::LeaveBusyState() {
    setWindowTitle(Q(IdleTitle()));
    for (QWidget* control : busySet_)
        if (!panel_->IsEditButton(control)) control->setEnabled(true);
    ui_.guide->SetButtonsEnabled(true);
    if (focusBeforeJob_ && focusBeforeJob_->isEnabled() && focusWidget() == romList_)
        focusBeforeJob_->setFocus(Qt::OtherFocusReason);
    focusBeforeJob_ = nullptr;
}

void QtMainWindow::ShowWarning(const QString& text) {
    prompts_.Message(this, text, kCaptionWarning, MessageStyle::OkExclamation);
}

Answer QtMainWindow::Show(const Message& message, const QString& detail) {
    // The program's own text stays as it is; where it happened goes under it.
    return prompts_.Message(this, Q(MessageText(message)), Q(MessageCaption(message.id)), MessageStyleOf(message.id),
                            detail.isEmpty() ? Q(WindowDetail(message, state_.settings)) : detail);
}

Answer QtMainWindow::ShowWithList(const Message& message, const QString& count, const QStringList& lines) {
    return prompts_.MessageWithList(this, Q(MessageText(message)), Q(MessageCaption(message.id)),
                                    MessageStyleOf(message.id), count, lines);
}

bool QtMainWindow::Show(const SaveOutcome& outcome) {
    for (const Message& message : outcome.messages) Show(message);
    return outcome.saved;
}

void QtMainWindow::ClearRomList() {
    romLines_->setStringList({});
    table_->Fill(RomCatalogue{});
}

void QtMainWindow::RefreshRomList() { RefreshRomList(SelectedEntry()); }

void QtMainWindow::RefreshRomList(int selected) { PresentList(Snapshot(state_, selected)); }

void QtMainWindow::PresentList(const ListSnapshot& list) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(list.lines.size()));
    for (const std::string& line : list.lines) lines.append(VisibleText(line));
    romLines_->setStringList(lines);
    table_->Fill(state_.catalogue);
    ApplyFilter();
    ui_.totalRoms->setText(Q(list.totals.countText));
    ui_.totalSize->setText(Q(list.totals.sizeText));
    ui_.sizeUnit->setText(Q(list.totals.unitText));
    // A menu ROM that no cartridge can hold is plain to see.
    const std::string& warning = list.cartridgeWarning;
    QPalette palette = ui_.totalSize->palette();
    palette.setColor(QPalette::WindowText,
                     warning.empty() ? this->palette().color(QPalette::WindowText) : WarningColour(this->palette()));
    ui_.totalSize->setPalette(palette);
    // As rich text the tip wraps instead of running across the screen.
    ui_.totalSize->setToolTip(warning.empty() ? QString()
                                              : QStringLiteral("<p>%1</p>").arg(Q(warning).toHtmlEscaped()));
    SelectLine(list.selected);
}

// --- closing ---------------------------------------------------------------------------------------

void QtMainWindow::closeEvent(QCloseEvent* event) {
    if (closing_) {
        // A second close while the first waits for the job.
        event->ignore();
        return;
    }
    closing_ = true;
    // No job may write after the saves, so a running one is stopped and ends first; the Exit button
    // says so. A stopped build leaves the earlier menu ROM as it was.
    if (jobPending_) {
        QPushButton* exit = ui_.exit;
        exit->setText(QStringLiteral("Closing..."));
        exit->setToolTip(QStringLiteral("The window closes when the running job has ended"));
        exit->setEnabled(false);
        worker_.Stop();
    }
    WaitForJob();
    if (!saved_) {
        saved_ = true;
        // Edits not yet confirmed are asked about, as on leaving the ROM.
        panel_->LeaveSelectedRom();
        // Where the window stood is no setting: a failure to keep it is not worth a message.
        // tarvelw.cfg first: until it is there, the cartridge size is read from tarvelw.win's old line.
        Show(WriteConfigFile(state_));
        // A maximised window is kept as the whole of the screen's free area, which opens maximised.
        const QRect kept = isMaximized() && screen() ? screen()->availableGeometry() : QRect(pos(), size());
        if (!SaveWindowState(state_.WindowStatePath(), {kept.x(), kept.y(), kept.width(), kept.height(),
                                                        state_.listMode, ui_.tableMode->isChecked()})) {
            // Where the window stood is no setting: a failure to keep it is not worth a message.
        }
        Show(WriteSettingsFile(state_));
        Show(SaveCustomDatabaseFile(state_));
    }
    QDialog::closeEvent(event);
    closing_ = false;
}

void QtMainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing here; it does not close the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- commands -----------------------------------------------------------------------------------

void QtMainWindow::ShowNotTaken() {
    const ScanReport report = ScanReportOf(state_);
    // The filter's count first, then what the scan left out or marked, as a link to the names.
    QString text = shownCount_;
    if (!report.Empty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" \u00b7 ")) +
                QStringLiteral("<a href=\"#\">%1</a>").arg(Q(ScanReportSummary(report)).toHtmlEscaped());
    ui_.notTaken->setText(text);
    // As rich text the tip wraps; each file on a line of its own, and a long report cut short, since
    // the link shows it whole.
    constexpr std::size_t kTipLines = 30;
    QStringList tip;
    const std::vector<std::string> lines = ScanReportLines(report, state_.catalogue, kSubfoldersHintWindow);
    for (std::size_t i = 0; i < lines.size() && i < kTipLines; ++i) tip << VisibleText(lines[i]).toHtmlEscaped();
    if (lines.size() > kTipLines) tip << QStringLiteral("\u2026");
    ui_.notTaken->setToolTip(report.Empty() ? QString() : QStringLiteral("<p>%1</p>").arg(tip.join("<br>")));
    // A longer text widens the smallest window rather than being cut.
    if (layout()) {
        layout()->activate();
        KeepMinimumSize();
    }
}

void QtMainWindow::ApplyFilter() {
    // Lines of a list being refilled have no entries yet; they are filtered once it is full.
    if (romLines_->rowCount() == state_.catalogue.count()) {
        shownCount_ = filterBar_->Apply(romList_, state_.catalogue);
        table_->FollowFilter();
    }
    ShowNotTaken();
}

void QtMainWindow::FollowFilter() {
    const int selected = SelectedEntry();
    // Unconfirmed edits keep their ROM in the panel, out of sight or not: nothing is asked or lost
    // while typing.
    if (selected < 0 || !romList_->isRowHidden(selected) || HasUnconfirmedEdits(state_.catalogue.entries[selected]))
        return;
    // The other selected lines still shown stay selected, the first of them now the panel's.
    if (const std::vector<int> shown = SelectedListLines(); !shown.empty()) {
        SelectLines(shown, shown.front());
        panel_->ShowNewSelection();
        return;
    }
    for (int row = 0; row < romLines_->rowCount(); ++row) {
        if (romList_->isRowHidden(row)) continue;
        SelectLine(row);
        panel_->ShowNewSelection();
        return;
    }
}

void QtMainWindow::OnMakeRom() {
    if (jobPending_ || !cartridge_->MayBuild()) return;
    // Asked whatever the expert mode says: such a file cannot run.
    const std::string warning = Snapshot(state_).cartridgeWarning;
    if (!warning.empty() && prompts_.Message(this, Q(warning + "\n\nWrite it anyway?"), kCaptionWarning,
                                             MessageStyle::OkCancelQuestion) != Answer::Ok)
        return;
    Show(SaveCustomDatabaseFile(state_));
    // Unconfirmed edits are built as they stand: the writer uses the current values.
    StartJob(
        JobStage::AddingKtrx, [this](const Progress& progress) { return RunBuild(state_, progress); },
        [this](const BuildOutcome& outcome) { PresentBuildEnd(outcome); });
}

void QtMainWindow::OnRefresh() {
    if (jobPending_) return;
    // The scan refills the list: edits not yet confirmed are asked about, as on leaving the ROM.
    panel_->LeaveSelectedRom();
    Show(SaveCustomDatabaseFile(state_));
    StartLoadPath();
}

void QtMainWindow::OnHelp() {
    AboutDialog about(places_, executableDir_, prompts_, this);
    prompts_.RunDialog(about);
    activateWindow();
}

void QtMainWindow::OnOptions() {
    if (jobPending_) return;
    Show(SaveCustomDatabaseFile(state_));
    OptionsOutcome outcome = OptionsOutcome::Nothing;
    {
        OptionsDialog options(state_, prompts_, this);
        prompts_.RunDialog(options);
        outcome = options.Outcome();
    }
    activateWindow();
    Show(WriteSettingsFile(state_));
    Show(WriteConfigFile(state_));
    MeasureEmulatorImage(state_);
    switch (outcome) {
        case OptionsOutcome::Refill: RefreshRomList(); break;
        case OptionsOutcome::Rescan: StartLoadPath(); break;
        case OptionsOutcome::Reload: StartLoadSettings(); break;
        case OptionsOutcome::Nothing: break;
    }
    // The paths may have changed; a job started shows the guide at its end.
    if (!jobPending_) ShowGuide();
}

void QtMainWindow::OnBrowseRomPath() {
    if (jobPending_) return;
    TakeRomPath(prompts_.ChooseFolder(this, QStringLiteral("Choose Rom Path"), ui_.romPathField->text()));
}

void QtMainWindow::OnChooseEmulatorImage() {
    if (jobPending_) return;
    const QString chosen = prompts_.ChooseFile(this, QStringLiteral("Kestrix Rom (*.gba)"), false);
    if (chosen.isEmpty()) return;
    // A path cut short would name another file.
    if (chosen.toStdString().size() > kPathMax) {
        Show(PathTooLongMessage(chosen.toStdString()));
        return;
    }
    state_.settings.kestrix = chosen.toStdString();
    Show(WriteSettingsFile(state_));
    MeasureEmulatorImage(state_);
    RefreshRomList();
    ShowGuide();
}

void QtMainWindow::ShowGuide() {
    if (jobPending_) return;
    places_ = FilePlacesOf(state_, executableDir_);
    // Without a line to show the guide takes the list's place.
    ui_.guide->Show(SetupGapsOf(state_), romLines_->rowCount() == 0);
    ShowView();
}

void QtMainWindow::TakeRomPath(const QString& chosen) {
    if (jobPending_) return;
    const QString previous = ui_.romPathField->text();
    if (!chosen.isEmpty()) ui_.romPathField->setText(chosen);
    if (ui_.romPathField->text().isEmpty()) return;
    const auto rompath = RomPathFromChooser(ui_.romPathField->text().toStdString());
    if (!rompath) {
        Show(PathTooLongMessage(ui_.romPathField->text().toStdString()));
        ui_.romPathField->setText(previous);
        return;
    }
    const std::string previousRompath = state_.settings.rompath;
    state_.settings.rompath = *rompath;
    FollowRomFolder(state_, previousRompath);
    ui_.romPathField->setText(Q(state_.settings.rompath));
    if (RomPathChanged(previous.toStdString(), state_.settings.rompath)) StartLoadPath();
}

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // While a job runs the ROM folder is the job's: nothing may be dropped.
    if (!jobPending_ && !LocalPaths(event->mimeData()).empty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void QtMainWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = LocalPaths(event->mimeData());
    if (jobPending_ || paths.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const DropPlan plan = PlanDrop(paths, state_.settings.rompath);
    if (plan.action == DropAction::TakeRomPath) {
        TakeRomPath(Q(plan.folder));
        return;
    }
    // A refusal and "nothing to copy" are only shown; the question copies on "OK".
    const Answer answer = Show(plan.prompt);
    if (plan.action != DropAction::AskToCopy || answer != Answer::Ok) return;
    // The copies take as long as their bytes: on the worker, with the progress bar.
    const std::vector<DroppedRomCopy> copies = plan.copies;
    StartJob(
        JobStage::CopyingRoms, [copies](const Progress& progress) { return CopyDroppedRoms(copies, progress.percent); },
        [this, count = copies.size()](const std::vector<std::string>& failed) {
            if (!failed.empty()) Show(CopyFailedMessage(state_.settings.rompath, failed));
            // Nothing new to scan: the job ends here.
            if (failed.size() == count) {
                LeaveBusyState();
                return;
            }
            // The new files are scanned, as "Refresh" would.
            panel_->LeaveSelectedRom();
            Show(SaveCustomDatabaseFile(state_));
            LeaveBusyState();
            ChainLoadPath();
        });
}

}  // namespace tarvelin
