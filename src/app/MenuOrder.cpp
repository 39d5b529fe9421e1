#include "app/MenuOrder.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "common/Texts.h"
#include "database/CrcKey.h"

namespace tarvelin {

namespace {

constexpr std::size_t kKeyLength = 8;

bool IsKey(std::string_view text) {
    if (text.size() != kKeyLength) return false;
    for (char c : text)
        if (!IsLowerHexDigit(c)) return false;
    return true;
}

// One text per ROM for the look-up; the key has a fixed length, so no file name can fake another.
std::string Identity(std::string_view key, std::string_view fileName) {
    return std::string(key) + '|' + std::string(fileName);
}

}  // namespace

MenuOrder LoadMenuOrder(const std::string& path, bool* cut) {
    MenuOrder order;
    TextLines lines(path, kMenuOrderLimits);
    if (cut) *cut = false;
    if (!lines.IsOpen()) return order;
    std::unordered_map<std::string, bool> seen;
    std::string line;
    while (lines.NextLine(line)) {
        if (line.size() <= kKeyLength + 1 || line[kKeyLength] != '|') continue;
        MenuOrderLine entry{FoldAscii(line.substr(0, kKeyLength)), line.substr(kKeyLength + 1)};
        if (!IsKey(entry.crcKey)) continue;
        if (!seen.emplace(Identity(entry.crcKey, entry.fileName), true).second) continue;
        order.push_back(std::move(entry));
    }
    if (cut) *cut = lines.Cut();
    return order;
}

std::string FormatMenuOrder(const RomCatalogue& catalogue) {
    std::string text;
    for (const RomEntry& entry : catalogue.entries) text += Identity(CrcKeyText(entry.crc), entry.fileName) + kLineEnd;
    return text;
}

bool SaveMenuOrder(const std::string& path, const RomCatalogue& catalogue) {
    return ReplaceFileWith(path, FormatMenuOrder(catalogue));
}

void ApplyMenuOrder(RomCatalogue& catalogue, const MenuOrder& order) {
    if (order.empty() || catalogue.count() < 2) return;
    std::unordered_map<std::string, int> lineOf;
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        lineOf.emplace(Identity(order[i].crcKey, order[i].fileName), i);

    // The named ROMs by their line, the others in the catalogue's (title) order.
    std::vector<std::pair<int, int>> named;  // line, catalogue index
    std::vector<int> unnamed;
    for (int i = 0; i < catalogue.count(); ++i) {
        const RomEntry& entry = catalogue.entries[i];
        const auto found = lineOf.find(Identity(CrcKeyText(entry.crc), entry.fileName));
        if (found != lineOf.end()) {
            named.emplace_back(found->second, i);
        } else {
            unnamed.push_back(i);
        }
    }
    if (named.empty()) return;
    std::sort(named.begin(), named.end());
    std::vector<std::string> namedTitles;
    for (const auto& [line, index] : named) namedTitles.push_back(FoldAscii(catalogue.entries[index].current.title));

    // Each unnamed ROM goes before the first named one whose title sorts after its own.
    std::vector<std::vector<int>> before(named.size() + 1);
    for (int index : unnamed) {
        const std::string title = FoldAscii(catalogue.entries[index].current.title);
        std::size_t slot = 0;
        while (slot < named.size() && namedTitles[slot].compare(title) <= 0) ++slot;
        before[slot].push_back(index);
    }
    std::vector<RomEntry> ordered;
    ordered.reserve(catalogue.entries.size());
    for (std::size_t slot = 0; slot <= named.size(); ++slot) {
        for (int index : before[slot]) ordered.push_back(std::move(catalogue.entries[index]));
        if (slot < named.size()) ordered.push_back(std::move(catalogue.entries[named[slot].second]));
    }
    catalogue.entries = std::move(ordered);
}

}  // namespace tarvelin
