/*
 * Loads and formats the saved order, one ROM a line. Loading keeps well-formed lines in file order
 * and drops repeats, comparing the same key-and-name text that formatting writes out.
 */
#include "settings/MenuOrderFile.h"

#include <unordered_map>
#include <utility>

#include "common/TextLines.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

constexpr std::size_t kKeyLength = 8;

bool IsKey(std::string_view text) {
    if (text.size() != kKeyLength) return false;
    for (char c : text)
        if (!IsLowerHexDigit(c)) return false;
    return true;
}

}  // namespace

std::string MenuOrderIdentity(std::string_view crcKey, std::string_view fileName) {
    return std::string(crcKey) + '|' + std::string(fileName);
}

MenuOrder LoadMenuOrder(const std::string& path, bool* cut) {
    MenuOrder order;
    TextLines lines(path, kMenuOrderLimits);
    if (cut) *cut = false;
    if (!lines.IsOpen()) return order;
    std::unordered_map<std::string, bool> seen;
    std::string line;
    while (lines.NextLine(line)) {
        // At least one character must follow the separator: "0123abcd|" has nine in all and is
        // skipped.
        if (line.size() <= kKeyLength + 1 || line[kKeyLength] != '|') continue;
        // Folded before the check, since IsKey refuses upper-case hex digits.
        MenuOrderLine entry{FoldAscii(line.substr(0, kKeyLength)), line.substr(kKeyLength + 1)};
        if (!IsKey(entry.crcKey)) continue;
        if (!seen.emplace(MenuOrderIdentity(entry.crcKey, entry.fileName), true).second) continue;
        order.push_back(std::move(entry));
    }
    // Known only after reading; the false set above covers a file that did not open.
    if (cut) *cut = lines.Cut();
    return order;
}

std::string FormatMenuOrder(const MenuOrder& order) {
    std::string text;
    for (const MenuOrderLine& line : order) text += MenuOrderIdentity(line.crcKey, line.fileName) + kLineEnd;
    return text;
}

}  // namespace tarvelin
