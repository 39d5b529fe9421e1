#include "settings/MenuOrderFile.h"

#include <string_view>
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

// A CR or LF in a file name would end the line: each is written as "//r" or "//n". A file name
// never holds "//" (names below rompath are joined by one "/"), so the names of every other line
// read as they always did, and a line that names no ROM stays one.
constexpr std::string_view kEscape = "//";

std::string EscapedName(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (const char c : name) {
        if (c == '\r' || c == '\n') {
            text += kEscape;
            text += c == '\r' ? 'r' : 'n';
        } else {
            text += c;
        }
    }
    return text;
}

std::string UnescapedName(std::string_view text) {
    if (text.find(kEscape) == std::string_view::npos) return std::string(text);
    std::string name;
    name.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, kEscape.size()) == kEscape && i + kEscape.size() < text.size()) {
            const char code = text[i + kEscape.size()];
            if (code == 'r' || code == 'n') {
                name += code == 'r' ? '\r' : '\n';
                i += kEscape.size();
                continue;
            }
        }
        name += text[i];
    }
    return name;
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
        if (line.size() <= kKeyLength + 1 || line[kKeyLength] != '|') continue;
        MenuOrderLine entry{FoldAscii(line.substr(0, kKeyLength)),
                            UnescapedName(std::string_view(line).substr(kKeyLength + 1))};
        if (!IsKey(entry.crcKey)) continue;
        if (!seen.emplace(MenuOrderIdentity(entry.crcKey, entry.fileName), true).second) continue;
        order.push_back(std::move(entry));
    }
    if (cut) *cut = lines.Cut();
    return order;
}

std::string FormatMenuOrder(const MenuOrder& order) {
    std::string text;
    for (const MenuOrderLine& line : order)
        text += MenuOrderIdentity(line.crcKey, EscapedName(line.fileName)) + kLineEnd;
    return text;
}

}  // namespace tarvelin
