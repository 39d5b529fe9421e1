// What the window keeps of itself between runs, in "tarvelw.win" beside tarvelw.ini (which keeps its
// 45 lines): its place and size, the list's view and the cartridge size. A missing or damaged file
// gives nothing, and the window opens as it always has; a file without a cartridge size (one written
// before there was one) gives the whole 32 MiB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "menurom/CartridgeFit.h"
#include "menurom/MenuList.h"

namespace tarvelin {

struct WindowState {
    int x = 0, y = 0, width = 0, height = 0;
    ListMode listMode = ListMode::Info;
    int64_t cartSize = kCartridgeLimit;

    bool operator==(const WindowState&) const = default;
};

// The place, size and view; nullopt without a usable geometry line.
std::optional<WindowState> LoadWindowState(const std::string& path);
// "cartsize=8M" is written only for a size other than the whole 32 MiB.
[[nodiscard]] bool SaveWindowState(const std::string& path, const WindowState& state);

// The cartridge size alone, which the command line reads too: the whole 32 MiB when the file or its
// line is missing or damaged.
int64_t LoadCartSize(const std::string& path);
// Sets the cartridge size and keeps the file's other lines as they are (a file that is not there yet
// gets the one line).
[[nodiscard]] bool SaveCartSize(const std::string& path, int64_t cartSize);

}  // namespace tarvelin
