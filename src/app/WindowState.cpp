/*
 * Reads and writes a small text file of key=value lines that holds the window's geometry, its view
 * and the cartridge size. The two loaders read the same file independently and skip lines they do
 * not know, so a bad geometry does not cost the cartridge size. Both limit how much they read to
 * kMaxWindowStateBytes.
 */
#include "app/WindowState.h"

#include <cstdio>
#include <string_view>

#include "common/FileProbe.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "settings/CartSize.h"

namespace tarvelin {

std::optional<WindowState> LoadWindowState(const std::string& path) {
    TextLines file(path, {.maxBytes = kMaxWindowStateBytes});
    if (!file.IsOpen()) return std::nullopt;
    WindowState state;
    bool geometry = false;
    for (std::string line; file.NextLine(line);) {
        // All four numbers have to be there, and width and height from 1 to 99999. x and y may be
        // negative, as they can be on a screen left of or above the main one.
        if (std::sscanf(line.c_str(), "geometry=%d,%d,%d,%d", &state.x, &state.y, &state.width, &state.height) == 4)
            geometry = state.width > 0 && state.height > 0 && state.width < 100000 && state.height < 100000;
        if (line == "view=menu") state.listMode = ListMode::Menu;
        if (line == "view=table") state.tableView = true;
    }
    // A view alone is not enough: without a good geometry the whole state is dropped.
    if (!geometry || file.Cut()) return std::nullopt;
    return state;
}

bool SaveWindowState(const std::string& path, const WindowState& state) {
    // A file far longer than its few lines is none that the window wrote.
    if (RegularFileLength(path).value_or(0) > kMaxWindowStateBytes) return false;
    // The order of the numbers has to match the sscanf format in LoadWindowState, for example
    // "geometry=10,20,800,600". The table view goes before the list mode, as there is only one
    // view word.
    const std::string text = "geometry=" + std::to_string(state.x) + "," + std::to_string(state.y) + "," +
                             std::to_string(state.width) + "," + std::to_string(state.height) + kLineEnd + "view=" +
                             (state.tableView                    ? "table"
                              : state.listMode == ListMode::Menu ? "menu"
                                                                 : "info") +
                             kLineEnd;
    return ReplaceFileWith(path, text);
}

int64_t LoadCartSize(const std::string& path) {
    constexpr std::string_view kCartSizeKey = "cartsize=";
    TextLines file(path, {.maxBytes = kMaxWindowStateBytes});
    // Stays the answer unless a line parses; of several valid lines the last one counts.
    int64_t cartSize = kCartridgeLimit;
    for (std::string line; file.IsOpen() && file.NextLine(line);)
        if (line.starts_with(kCartSizeKey))
            if (const auto size = ParseCartSize(std::string_view(line).substr(kCartSizeKey.size()))) cartSize = *size;
    return cartSize;
}

}  // namespace tarvelin
