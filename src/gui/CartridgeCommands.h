// The main window's commands for the cartridge, in the list's context menu: "Try in Emulator"
// (Ctrl+T), which builds the menu ROM to a temporary file and runs a GBA emulator on it in a process
// group of its own; "Make Roms (Split)...",
// which writes a menu ROM for each cartridge's worth of ROMs, and "Keep One Version of Each Game...",
// which excludes the other versions into the custom database once the user agrees; and the check
// before any build.
//
//   CartridgeCommands cartridge(window, state);
//   if (cartridge.MayBuild()) ...
#pragma once

#include <memory>
#include <string>

#include "gui/MenuCommands.h"

class QMenu;

namespace tarvelin {

struct AppState;
struct TryBuild;
class QtMainWindow;

class CartridgeCommands {
public:
    CartridgeCommands(QtMainWindow& window, AppState& state) : window_(window), state_(state) {}

    // After a separator.
    MenuCommands AddActions(QMenu& menu);
    // Before any build: false, after the message or the question, when there is nothing to build.
    bool MayBuild();
    void TryInEmulator();

private:
    void MakeRomsSplit();
    void KeepOneVersion();
    // After the build of Try in Emulator: the emulator started on the menu ROM, which it removes.
    void RunTriedMenuRom(const std::shared_ptr<TryBuild>& tried, const std::string& setting, const std::string& path);
    // The emulator's process group looked at every kGroupWatchInterval: the menu ROM is removed
    // once no process of it is left.
    void WatchEmulator(const std::shared_ptr<TryBuild>& tried, long long group);
    static constexpr int kGroupWatchInterval = 200;  // milliseconds

    QtMainWindow& window_;
    AppState& state_;
};

}  // namespace tarvelin
