// The main window's commands for the cartridge, in the list's context menu: "Make Roms (Split)...",
// which writes a menu ROM for each cartridge's worth of ROMs, and "Keep One Version of Each Game...",
// which excludes the other versions into the custom database once the user agrees.
#include <QAction>
#include <QMenu>

#include "app/Jobs.h"
#include "app/RomEdits.h"
#include "app/Saves.h"
#include "app/SplitBuild.h"
#include "catalogue/GameVersions.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"
#include "gui/RomInfoPanel.h"
#include "gui/VisibleText.h"

namespace tarvelin {

QtMainWindow::MenuCommands QtMainWindow::AddCartridgeActions(QMenu& menu) {
    menu.addSeparator();
    QAction* split = menu.addAction(QStringLiteral("Make Roms (Split)\u2026"));
    split->setToolTip(QStringLiteral("Write several menu ROMs, each within the cartridge size of the options"));
    QAction* oneVersion = menu.addAction(QStringLiteral("Keep One Version of Each Game\u2026"));
    oneVersion->setToolTip(QStringLiteral("Exclude the other versions of each game"));
    for (QAction* action : {split, oneVersion}) action->setEnabled(state_.catalogue.count() > 0);
    return {{split, [this] { OnMakeRomsSplit(); }}, {oneVersion, [this] { OnKeepOneVersion(); }}};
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
