#include "gui/CartridgeCommands.h"

#include <memory>

#include <QAction>
#include <QMenu>

#include "app/Jobs.h"
#include "app/RomEdits.h"
#include "app/Saves.h"
#include "app/SplitBuild.h"
#include "catalogue/GameVersions.h"
#include "gui/QtMainWindow.h"
#include "gui/RomInfoPanel.h"
#include "gui/VisibleText.h"

namespace tarvelin {

MenuCommands CartridgeCommands::AddActions(QMenu& menu) {
    menu.addSeparator();
    QAction* split = menu.addAction(QStringLiteral("Make Roms (Split)\u2026"));
    split->setToolTip(QStringLiteral("Write several menu ROMs, each within the cartridge size of the options"));
    QAction* oneVersion = menu.addAction(QStringLiteral("Keep One Version of Each Game\u2026"));
    oneVersion->setToolTip(QStringLiteral("Exclude the other versions of each game"));
    for (QAction* action : {split, oneVersion}) action->setEnabled(state_.catalogue.count() > 0);
    return {{split, [this] { MakeRomsSplit(); }}, {oneVersion, [this] { KeepOneVersion(); }}};
}

bool CartridgeCommands::MayBuild() {
    // The list is not that of the ROM path: the menu ROM would hold none of its ROMs.
    if (!state_.romPathListed) {
        window_.Show(MessageId::UnableToReadPath);
        return false;
    }
    // An empty or unmounted folder would replace a menu ROM with the bare emulator image.
    return ComputeOutputTotals(state_.catalogue, state_.settings, state_.emulatorImageSize).included > 0 ||
           window_.Show(MessageId::NoRomToInclude) == Answer::Ok;
}

void CartridgeCommands::MakeRomsSplit() {
    // Each file fits by its plan: there is no size to ask about.
    if (window_.IsJobPending() || !MayBuild()) return;
    window_.Show(SaveCustomDatabaseFile(state_));
    auto outcome = std::make_shared<SplitBuildOutcome>();
    window_.StartJob(
        JobStage::AddingKtrx, [this, outcome](const Progress& progress) { *outcome = RunSplitBuild(state_, progress); },
        [this, outcome] { window_.PresentBuildEnd(outcome->build); });
}

void CartridgeCommands::KeepOneVersion() {
    if (window_.IsJobPending()) return;
    // The exclusions are confirmed edits: the selected ROM's pending ones are asked about first.
    window_.Panel().LeaveSelectedRom();
    const auto regions = ParseRegionPreference(kDefaultRegionPreference);
    const VersionPlan plan = PlanOneVersionEach(state_.catalogue, *regions);
    if (plan.excluded.empty()) {
        window_.Show(MessageId::NoOtherVersions);
        return;
    }
    if (window_.Show(OtherVersionsQuestion(plan.excluded.size(), kDefaultRegionPreference),
                     Q(OtherVersionsDetail(state_.catalogue, plan))) != Answer::Ok)
        return;
    std::vector<int> others;
    for (const OtherVersion& other : plan.excluded) others.push_back(other.index);
    // The ROMs done before a full custom database stay excluded, and saved; that one and the rest do not.
    window_.Show(ChangeRomsAndSave(state_, others, ExcludeChange(true), "Keep one version of each game: exclude").save);
    window_.RefreshRomList();
    window_.Panel().Show();
}

}  // namespace tarvelin
