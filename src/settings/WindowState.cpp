#include "settings/WindowState.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "common/FileProbe.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "settings/CartSize.h"

namespace tarvelin {

namespace {

// The four numbers of a "geometry=X,Y,WIDTH,HEIGHT" line, each a whole int; nothing for any other line.
std::optional<WindowState> GeometryOfLine(std::string_view line) {
    constexpr std::string_view kKey = "geometry=";
    if (!line.starts_with(kKey)) return std::nullopt;
    line.remove_prefix(kKey.size());
    WindowState state;
    int* fields[] = {&state.x, &state.y, &state.width, &state.height};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? line.find(',') : line.size();
        if (comma == std::string_view::npos) return std::nullopt;
        const std::string_view number = line.substr(0, comma);
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), *fields[i]);
        if (error != std::errc() || end != number.data() + number.size() || number.empty()) return std::nullopt;
        line.remove_prefix(std::min(line.size(), comma + 1));
    }
    return state;
}

}  // namespace

std::optional<WindowState> LoadWindowState(const std::string& path) {
    TextLines file(path, {.maxBytes = kMaxWindowStateBytes});
    if (!file.IsOpen()) return std::nullopt;
    WindowState state;
    bool geometry = false;
    for (std::string line; file.NextLine(line);) {
        // A line is taken whole or not at all: a damaged later line leaves an earlier one as it was.
        if (const auto read = GeometryOfLine(line)) {
            geometry = read->width > 0 && read->height > 0 && read->width < 100000 && read->height < 100000;
            state.x = read->x;
            state.y = read->y;
            state.width = read->width;
            state.height = read->height;
        }
        // Each view line names the whole view, as the writer writes one; the last one holds.
        if (line == "view=info" || line == "view=menu" || line == "view=table") {
            state.listMode = line == "view=menu" ? ListMode::Menu : ListMode::Info;
            state.tableView = line == "view=table";
        }
    }
    if (!geometry || file.Cut()) return std::nullopt;
    return state;
}

bool SaveWindowState(const std::string& path, const WindowState& state) {
    // A file far longer than its few lines is none that the window wrote.
    if (RegularFileLength(path).value_or(0) > kMaxWindowStateBytes) return false;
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
    int64_t cartSize = kCartridgeLimit;
    for (std::string line; file.IsOpen() && file.NextLine(line);)
        if (line.starts_with(kCartSizeKey))
            if (const auto size = ParseCartSize(std::string_view(line).substr(kCartSizeKey.size()))) cartSize = *size;
    return cartSize;
}

}  // namespace tarvelin
