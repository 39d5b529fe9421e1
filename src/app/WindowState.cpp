#include "app/WindowState.h"

#include <cstdio>
#include <string_view>

#include "common/ReplacingFile.h"
#include "common/TextLines.h"

namespace tarvelin {

namespace {

constexpr std::string_view kCartSizeKey = "cartsize=";

std::string CartSizeLine(int64_t cartSize) { return std::string(kCartSizeKey) + CartSizeText(cartSize) + kLineEnd; }

std::optional<int64_t> CartSizeOfLine(std::string_view line) {
    if (!line.starts_with(kCartSizeKey)) return std::nullopt;
    return ParseCartSize(line.substr(kCartSizeKey.size()));
}

}  // namespace

std::optional<WindowState> LoadWindowState(const std::string& path) {
    TextLines file(path);
    if (!file.IsOpen()) return std::nullopt;
    WindowState state;
    bool geometry = false;
    for (std::string line; file.NextLine(line);) {
        if (std::sscanf(line.c_str(), "geometry=%d,%d,%d,%d", &state.x, &state.y, &state.width, &state.height) == 4)
            geometry = state.width > 0 && state.height > 0 && state.width < 100000 && state.height < 100000;
        if (line == "view=menu") state.listMode = ListMode::Menu;
        if (const auto size = CartSizeOfLine(line)) state.cartSize = *size;
    }
    if (!geometry) return std::nullopt;
    return state;
}

bool SaveWindowState(const std::string& path, const WindowState& state) {
    std::string text = "geometry=" + std::to_string(state.x) + "," + std::to_string(state.y) + "," +
                       std::to_string(state.width) + "," + std::to_string(state.height) + kLineEnd +
                       "view=" + (state.listMode == ListMode::Menu ? "menu" : "info") + kLineEnd;
    if (state.cartSize != kCartridgeLimit) text += CartSizeLine(state.cartSize);
    return ReplaceFileWith(path, text);
}

int64_t LoadCartSize(const std::string& path) {
    TextLines file(path);
    int64_t cartSize = kCartridgeLimit;
    for (std::string line; file.IsOpen() && file.NextLine(line);)
        if (const auto size = CartSizeOfLine(line)) cartSize = *size;
    return cartSize;
}

bool SaveCartSize(const std::string& path, int64_t cartSize) {
    TextLines file(path);
    std::string text;
    for (std::string line; file.IsOpen() && file.NextLine(line);)
        if (!line.starts_with(kCartSizeKey)) text += line + kLineEnd;
    if (cartSize != kCartridgeLimit) text += CartSizeLine(cartSize);
    return ReplaceFileWith(path, text);
}

}  // namespace tarvelin
