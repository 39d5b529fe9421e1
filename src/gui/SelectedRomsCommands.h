// The main window's commands for the selected ROMs, in the list's context menu: exclude, include,
// reset or switch a flag of every selected ROM after one question that says how many, confirmed as
// "OK" confirms one ROM and saved at once, so that Edit > Undo can take the change back.
//
//   SelectedRomsCommands selected(window, state, controls.panel);
//   MenuCommands commands = selected.AddActions(menu);
#pragma once

#include <functional>
#include <string>

#include "app/Messages.h"
#include "app/RomEdits.h"
#include "gui/MenuCommands.h"

class QMenu;

namespace tarvelin {

struct AppState;
class QtMainWindow;
struct RomInfoControls;

class SelectedRomsCommands {
public:
    SelectedRomsCommands(QtMainWindow& window, AppState& state, const RomInfoControls& panel)
        : window_(window), state_(state), panel_(panel) {}

    MenuCommands AddActions(QMenu& menu);

private:
    // One change made to every selected ROM, after one question: asked for several ROMs, or for one
    // too with alwaysAsk, and never in expert mode. action names the change: "Exclude".
    void Change(const RomChange& change, const std::string& action, MessageId question, bool alwaysAsk);

    QtMainWindow& window_;
    AppState& state_;
    const RomInfoControls& panel_;
};

}  // namespace tarvelin
