#include "gui/SelectedRomsCommands.h"

#include <QCheckBox>
#include <QMenu>

#include "app/FlagCaptions.h"
#include "app/Saves.h"
#include "common/Texts.h"
#include "gui/MainWindowLayout.h"
#include "gui/QtMainWindow.h"
#include "gui/RomInfoPanel.h"
#include "gui/VisibleText.h"

namespace tarvelin {

MenuCommands SelectedRomsCommands::AddActions(QMenu& menu) {
    MenuCommands commands;
    const bool any = !window_.SelectedListLines().empty();
    auto add = [&](QMenu& into, const QString& text, std::function<void()> run) {
        QAction* action = into.addAction(text);
        action->setEnabled(any);
        commands.emplace_back(action, std::move(run));
    };
    add(menu, QStringLiteral("Exclude Selected"),
        [this] { Change(ExcludeChange(true), "Exclude", MessageId::SaveCustom, false); });
    add(menu, QStringLiteral("Include Selected"),
        [this] { Change(ExcludeChange(false), "Include", MessageId::SaveCustom, false); });
    // As the panel's "Reset", asked about even for one ROM.
    add(menu, QStringLiteral("Reset Selected"),
        [this] { Change(ResetChange(), "Reset", MessageId::DeleteCustom, true); });
    for (const bool on : {true, false}) {
        QMenu* flags = menu.addMenu(on ? QStringLiteral("Flags On") : QStringLiteral("Flags Off"));
        flags->setEnabled(any);
        for (const EmulatorFlag& flag : kEmulatorFlags) {
            const std::string action = PlainLabel(flag) + (on ? " on" : " off");
            add(*flags, Q(PlainLabel(flag)),
                [this, &flag, on, action] { Change(FlagChange(flag.bit, on), action, MessageId::SaveCustom, false); });
        }
    }
    return commands;
}

void SelectedRomsCommands::Change(const RomChange& change, const std::string& action, MessageId question,
                                  bool alwaysAsk) {
    if (window_.IsJobPending()) return;
    const std::vector<int> lines = window_.SelectedListLines();
    // The panel's ROM stays the panel's, wherever the focus is.
    const int current = window_.SelectedEntry();
    if (lines.empty()) return;
    // The panel's own unconfirmed edits are settled first, as on leaving the ROM.
    const bool settled = window_.Panel().LeaveSelectedRom();
    // The question keeps its text; what it acts on goes under it: "5 ROMs: Exclude".
    const QString actsOn = QStringLiteral("%1: %2").arg(Q(CountOf(lines.size(), "ROM", "ROMs")), Q(action));
    if (!state_.settings.expert && (alwaysAsk || lines.size() > 1) && window_.Show(question, actsOn) != Answer::Ok) {
        window_.SelectLines(lines, current);
        // The panel's ROM as the answer about its edits left it.
        if (settled) window_.Panel().ShowNewSelection();
        return;
    }
    // Saved at once, described, so that Edit > Undo takes back the whole change.
    const SavedRomsChange done = ChangeRomsAndSave(state_, lines, change, action);
    window_.RefreshRomList();
    window_.SelectLines(lines, current);
    window_.Panel().ShowNewSelection();
    window_.Show(done.save);
}

}  // namespace tarvelin
