// What the window keeps of itself between runs, in "tarvelw.win" beside tarvelw.ini (which keeps its
// 45 lines): its place and size, and the list's view. A missing or damaged file gives nothing, and
// the window opens as it always has.
#pragma once

#include <optional>
#include <string>

#include "menurom/MenuList.h"

namespace tarvelin {

struct WindowState {
    int x = 0, y = 0, width = 0, height = 0;
    ListMode listMode = ListMode::Info;

    bool operator==(const WindowState&) const = default;
};

std::optional<WindowState> LoadWindowState(const std::string& path);
[[nodiscard]] bool SaveWindowState(const std::string& path, const WindowState& state);

}  // namespace tarvelin
