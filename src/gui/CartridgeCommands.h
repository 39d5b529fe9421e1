// The main window's commands for the cartridge, in the list's context menu: "Make Roms (Split)...",
// which writes a menu ROM for each cartridge's worth of ROMs, and "Keep One Version of Each Game...",
// which excludes the other versions into the custom database once the user agrees; and the check
// before any build.
//
//   CartridgeCommands cartridge(window, state);
//   if (cartridge.MayBuild()) ...
#pragma once

#include "gui/MenuCommands.h"

class QMenu;

namespace tarvelin {

struct AppState;
class QtMainWindow;

class CartridgeCommands {
public:
    CartridgeCommands(QtMainWindow& window, AppState& state) : window_(window), state_(state) {}

    // After a separator.
    MenuCommands AddActions(QMenu& menu);
    // Before any build: false, after the message or the question, when there is nothing to build.
    bool MayBuild();

private:
    void MakeRomsSplit();
    void KeepOneVersion();

    QtMainWindow& window_;
    AppState& state_;
};

}  // namespace tarvelin
