#include "app/WindowState.h"

#include <cstdio>

#include "common/ReplacingFile.h"
#include "common/TextLines.h"

namespace tarvelin {

std::optional<WindowState> LoadWindowState(const std::string& path) {
    TextLines file(path);
    if (!file.IsOpen()) return std::nullopt;
    WindowState state;
    bool geometry = false;
    for (std::string line; file.NextLine(line);) {
        if (std::sscanf(line.c_str(), "geometry=%d,%d,%d,%d", &state.x, &state.y, &state.width, &state.height) == 4)
            geometry = state.width > 0 && state.height > 0 && state.width < 100000 && state.height < 100000;
        if (line == "view=menu") state.listMode = ListMode::Menu;
    }
    if (!geometry) return std::nullopt;
    return state;
}

bool SaveWindowState(const std::string& path, const WindowState& state) {
    const std::string text = "geometry=" + std::to_string(state.x) + "," + std::to_string(state.y) + "," +
                             std::to_string(state.width) + "," + std::to_string(state.height) + kLineEnd +
                             "view=" + (state.listMode == ListMode::Menu ? "menu" : "info") + kLineEnd;
    return ReplaceFileWith(path, text);
}

}  // namespace tarvelin
