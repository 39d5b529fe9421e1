// The main window's commands for the cartridge, in the list's context menu: "Try in Emulator"
// (Ctrl+T), which builds the menu ROM to a temporary file and runs a GBA emulator on it as a process
// of its own; "Make Roms (Split)...", which writes a menu ROM for each cartridge's worth of ROMs; and
// "Keep One Version of Each Game...", which excludes the other versions into the custom database
// once the user agrees.
#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>

#include "app/Jobs.h"
#include "app/RomEdits.h"
#include "app/Saves.h"
#include "app/SplitBuild.h"
#include "app/TryEmulator.h"
#include "catalogue/GameVersions.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"
#include "gui/RomInfoPanel.h"
#include "gui/VisibleText.h"

namespace tarvelin {

QtMainWindow::MenuCommands QtMainWindow::AddCartridgeActions(QMenu& menu) {
    menu.addSeparator();
    QAction* tryIt = menu.addAction(QStringLiteral("Try in Emulator"));
    tryIt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    tryIt->setToolTip(QStringLiteral("Build the menu ROM to a temporary file and run it in a GBA emulator"));
    QAction* split = menu.addAction(QStringLiteral("Make Roms (Split)\u2026"));
    split->setToolTip(QStringLiteral("Write several menu ROMs, each within the cartridge size of the options"));
    QAction* oneVersion = menu.addAction(QStringLiteral("Keep One Version of Each Game\u2026"));
    oneVersion->setToolTip(QStringLiteral("Exclude the other versions of each game"));
    for (QAction* action : {tryIt, split, oneVersion}) action->setEnabled(state_.catalogue.count() > 0);
    return {{tryIt, [this] { OnTryInEmulator(); }}, {split, [this] { OnMakeRomsSplit(); }}, {oneVersion, [this] {
                                                                                                 OnKeepOneVersion();
                                                                                             }}};
}

bool QtMainWindow::MayBuild() {
    // The list is not that of the ROM path: the menu ROM would hold none of its ROMs.
    if (!state_.romPathListed) {
        Show(MessageId::UnableToReadPath);
        return false;
    }
    // An empty or unmounted folder would replace a menu ROM with the bare emulator image.
    return ComputeOutputTotals(state_.catalogue, state_.settings, state_.emulatorImageSize).included > 0 ||
           Show(MessageId::NoRomToInclude) == Answer::Ok;
}

void QtMainWindow::OnMakeRomsSplit() {
    // Each file fits by its plan: there is no size to ask about.
    if (jobPending_ || !MayBuild()) return;
    Show(SaveCustomDatabaseFile(state_));
    auto outcome = std::make_shared<SplitBuildOutcome>();
    StartJob(
        JobStage::AddingKtrx, [this, outcome](const Progress& progress) { *outcome = RunSplitBuild(state_, progress); },
        [this, outcome] { PresentBuildEnd(outcome->build); });
}

void QtMainWindow::OnTryInEmulator() {
    if (jobPending_ || !MayBuild()) return;
    const std::string path = QProcessEnvironment::systemEnvironment().value("PATH").toStdString();
    const std::string setting = state_.config.Text("tryemulator");
    // The emulator is looked for before anything is built, so that a missing one costs no build.
    if (const TryCommand probe = ResolveTryCommand(setting, "%f", path); probe.status != TryCommandStatus::Ready) {
        prompts_.Message(this, Q(Describe(probe)), kCaptionWarning, MessageStyle::OkExclamation);
        return;
    }
    auto tried = std::make_shared<TryBuild>();
    StartJob(
        JobStage::AddingKtrx, [this, tried](const Progress& progress) { *tried = RunTryBuild(state_, progress); },
        [this, tried, setting, path] {
            if (tried->build.result.status != BuildStatus::Written) {
                PresentBuildEnd(tried->build);
                RemoveTryBuild(*tried);
                return;
            }
            // What the build says but its "Done!", which would stand between the user and the emulator.
            BuildOutcome shown = tried->build;
            std::erase_if(shown.messages, [](const Message& message) { return message.id == MessageId::RomBuilt; });
            PresentBuildEnd(shown);
            const TryCommand command = ResolveTryCommand(setting, tried->file, path);
            // A process of its own: the window stays usable while the emulator runs, and the menu ROM
            // goes once it has ended.
            auto* emulator = new QProcess(this);
            emulator->setProgram(Q(command.arguments.front()));
            QStringList arguments;
            for (std::size_t i = 1; i < command.arguments.size(); ++i) arguments << Q(command.arguments[i]);
            emulator->setArguments(arguments);
            emulator->setProcessChannelMode(QProcess::ForwardedChannels);
            connect(emulator, &QProcess::finished, this, [emulator, tried] {
                RemoveTryBuild(*tried);
                emulator->deleteLater();
            });
            connect(emulator, &QProcess::errorOccurred, this, [this, emulator, tried](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart) return;
                RemoveTryBuild(*tried);
                prompts_.Message(
                    this, emulator->program() + QStringLiteral(" could not be started: ") + emulator->errorString(),
                    kCaptionWarning, MessageStyle::OkExclamation);
                emulator->deleteLater();
            });
            emulator->start();
        });
}

void QtMainWindow::OnKeepOneVersion() {
    if (jobPending_) return;
    // The exclusions are confirmed edits: the selected ROM's pending ones are asked about first.
    panel_->LeaveSelectedRom();
    const auto regions = ParseRegionPreference(kDefaultRegionPreference);
    const VersionPlan plan = PlanOneVersionEach(state_.catalogue, *regions);
    if (plan.excluded.empty()) {
        Show(MessageId::NoOtherVersions);
        return;
    }
    if (Show(OtherVersionsQuestion(plan.excluded.size(), kDefaultRegionPreference),
             Q(OtherVersionsDetail(state_.catalogue, plan))) != Answer::Ok)
        return;
    std::vector<int> others;
    for (const OtherVersion& other : plan.excluded) others.push_back(other.index);
    // The ROMs done before a full custom database stay excluded, and saved; that one and the rest do not.
    Show(ChangeRomsAndSave(state_, others, ExcludeChange(true), "Keep one version of each game: exclude").save);
    RefreshRomList();
    panel_->Show();
}

}  // namespace tarvelin
