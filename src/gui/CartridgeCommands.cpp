#include "gui/CartridgeCommands.h"

#include <memory>

#include <QAction>
#include <QMenu>
#include <QProcessEnvironment>
#include <QTimer>

#include "app/Jobs.h"
#include "app/RomEdits.h"
#include "app/Saves.h"
#include "app/SplitBuild.h"
#include "app/TryEmulator.h"
#include "catalogue/GameVersions.h"
#include "common/ProcessGroup.h"
#include "gui/QtMainWindow.h"
#include "gui/RomInfoPanel.h"
#include "gui/VisibleText.h"

namespace tarvelin {

MenuCommands CartridgeCommands::AddActions(QMenu& menu) {
    menu.addSeparator();
    QAction* tryIt = menu.addAction(QStringLiteral("Try in Emulator"));
    tryIt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    tryIt->setToolTip(QStringLiteral("Build the menu ROM to a temporary file and run it in a GBA emulator"));
    QAction* split = menu.addAction(QStringLiteral("Make Roms (Split)\u2026"));
    split->setToolTip(QStringLiteral("Write several menu ROMs, each within the cartridge size of the options"));
    QAction* oneVersion = menu.addAction(QStringLiteral("Keep One Version of Each Game\u2026"));
    oneVersion->setToolTip(QStringLiteral("Exclude the other versions of each game"));
    for (QAction* action : {tryIt, split, oneVersion}) action->setEnabled(state_.catalogue.count() > 0);
    return {{tryIt, [this] { TryInEmulator(); }}, {split, [this] { MakeRomsSplit(); }}, {oneVersion, [this] {
                                                                                             KeepOneVersion();
                                                                                         }}};
}

bool CartridgeCommands::MayBuild() {
    // The list is not that of the ROM path: the menu ROM would hold none of its ROMs.
    if (!state_.romPathListed) {
        window_.Show(MessageId::UnableToReadPath);
        return false;
    }
    // An empty or unmounted folder would replace a menu ROM with the bare emulator image.
    return ComputeOutputTotals(state_.catalogue, ListDisplay::Of(state_.settings), state_.emulatorImageSize).included >
               0 ||
           window_.Show(MessageId::NoRomToInclude) == Answer::Ok;
}

void CartridgeCommands::MakeRomsSplit() {
    // Each file fits by its plan: there is no size to ask about.
    if (window_.IsJobPending() || !MayBuild()) return;
    window_.Show(SaveCustomDatabaseFile(state_));
    window_.StartJob(
        JobStage::AddingKtrx, [this](const Progress& progress) { return RunSplitBuild(state_, progress); },
        [this](const SplitBuildOutcome& outcome) { window_.PresentBuildEnd(outcome.build); });
}

void CartridgeCommands::TryInEmulator() {
    if (window_.IsJobPending() || !MayBuild()) return;
    const std::string path = EmulatorSearchPath(QProcessEnvironment::systemEnvironment().value("PATH").toStdString());
    const std::string setting = state_.config.Text("tryemulator");
    // The emulator is looked for before anything is built, so that a missing one costs no build.
    if (const TryCommand probe = ResolveTryCommand(setting, "%f", path); probe.status != TryCommandStatus::Ready) {
        window_.ShowWarning(Q(Describe(probe)));
        return;
    }
    window_.StartJob(
        JobStage::AddingKtrx, [this](const Progress& progress) { return RunTryBuild(state_, progress); },
        [this, setting, path](const TryBuild& tried) {
            RunTriedMenuRom(std::make_shared<TryBuild>(tried), setting, path);
        });
}

void CartridgeCommands::RunTriedMenuRom(const std::shared_ptr<TryBuild>& tried, const std::string& setting,
                                        const std::string& path) {
    BuildOutcome shown = tried->build;
    shown.messages = TryBuildMessages(*tried);
    window_.PresentBuildEnd(shown);
    if (tried->build.result.status != BuildStatus::Written) {
        RemoveTryBuild(*tried);
        return;
    }
    const TryCommand command = ResolveTryCommand(setting, tried->file, path);
    // A process group of its own, not waited for here: the window stays usable while the emulator
    // runs, and the menu ROM goes once every process of the group has ended.
    StartFailure failure;
    const long long group = StartInProcessGroup(command.arguments, failure);
    if (group == 0) {
        RemoveTryBuild(*tried);
        window_.ShowWarning(Q(command.arguments.front()) + QStringLiteral(" could not be started: ") +
                            Q(StartFailureText(failure)));
        return;
    }
    WatchEmulator(tried, group);
}

void CartridgeCommands::WatchEmulator(const std::shared_ptr<TryBuild>& tried, long long group) {
    auto* watch = new QTimer(&window_);
    auto ended = std::make_shared<bool>(false);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, tried, group, ended, leaderEnded = false]() mutable {
        leaderEnded = leaderEnded || GroupLeaderEnded(group);
        // An emulator that handed the file to a child of its own has ended; the child still reads it.
        if (!leaderEnded || ProcessGroupAlive(group)) return;
        *ended = true;
        RemoveTryBuild(*tried);
        watch->deleteLater();
    });
    // A window that closes first ends the emulator; the next try removes what it leaves.
    QObject::connect(watch, &QObject::destroyed, [group, ended] {
        if (!*ended) EndProcessGroup(group);
    });
    watch->start(kGroupWatchInterval);
}

void CartridgeCommands::KeepOneVersion() {
    if (window_.IsJobPending()) return;
    // The exclusions are confirmed edits: the selected ROM's pending ones are asked about first, and
    // the panel shows what the answer left, also when nothing is excluded.
    if (window_.Panel().LeaveSelectedRom()) window_.Panel().ShowNewSelection();
    const auto regions = ParseRegionPreference(kDefaultRegionPreference);
    const VersionPlan plan = PlanOneVersionEach(state_.catalogue, regions.codes);
    if (plan.excluded.empty()) {
        window_.Show(MessageId::NoOtherVersions);
        return;
    }
    QStringList lines;
    for (const std::string& line : OtherVersionsLines(state_.catalogue, plan)) lines << VisibleText(line);
    if (window_.ShowWithList(OtherVersionsQuestion(plan.excluded.size(), kDefaultRegionPreference),
                             Q(OtherVersionsCount(plan.excluded.size())), lines) != Answer::Ok)
        return;
    std::vector<int> others;
    for (const OtherVersion& other : plan.excluded) others.push_back(other.index);
    // The ROMs done before a full custom database stay excluded, and saved; that one and the rest do not.
    window_.Show(ChangeRomsAndSave(state_, others, ExcludeChange(true), "Keep one version of each game: exclude").save);
    window_.RefreshRomList();
    window_.Panel().Show();
}

}  // namespace tarvelin
