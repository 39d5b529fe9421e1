// What the window keeps of itself between runs, in "tarvelw.win" beside tarvelw.ini (which keeps its
// 45 lines): its place and size and the list's view. A missing or damaged file gives nothing, and the
// window opens as it always has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/Settings.h"

namespace tarvelin {

struct WindowState {
    int x = 0, y = 0, width = 0, height = 0;
    ListMode listMode = ListMode::Info;
    bool tableView = false;  // the table of the ROMs instead of the list; its lines are Info's

    bool operator==(const WindowState&) const = default;
};

// A file of a few lines; one longer than this is not read, and not written over.
inline constexpr uint64_t kMaxWindowStateBytes = 64 * 1024;

// The place, size and view; nullopt without a usable geometry line.
std::optional<WindowState> LoadWindowState(const std::string& path);
[[nodiscard]] bool SaveWindowState(const std::string& path, const WindowState& state);

// The cartridge size that the file held before tarvelw.cfg kept it ("cartsize=8M"): the whole 32 MiB
// when the file or its line is missing or damaged.
int64_t LoadCartSize(const std::string& path);

}  // namespace tarvelin
