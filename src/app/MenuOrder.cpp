/*
 * Turns a catalogue into menu order lines and puts a freshly sorted catalogue back into a saved
 * order. Saving and applying both identify a ROM by its CRC key and file name, so a ROM whose
 * content or name has changed counts as unnamed. ApplyMenuOrder must get the catalogue sorted by
 * title, since it places unnamed ROMs by comparing titles.
 */
#include "app/MenuOrder.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/ReplacingFile.h"
#include "common/Texts.h"
#include "database/CrcKey.h"

namespace tarvelin {

static_assert(kMenuOrderMaxLines == kMaxRoms, "the order file holds a line for every ROM of a catalogue");

MenuOrder MenuOrderOf(const RomCatalogue& catalogue) {
    MenuOrder order;
    order.reserve(catalogue.entries.size());
    for (const RomEntry& entry : catalogue.entries) order.push_back({CrcKeyText(entry.crc), entry.fileName});
    return order;
}

std::string FormatMenuOrder(const RomCatalogue& catalogue) { return FormatMenuOrder(MenuOrderOf(catalogue)); }

bool SaveMenuOrder(const std::string& path, const RomCatalogue& catalogue) {
    return ReplaceFileWith(path, FormatMenuOrder(catalogue));
}

void ApplyMenuOrder(RomCatalogue& catalogue, const MenuOrder& order) {
    if (order.empty() || catalogue.count() < 2) return;
    std::unordered_map<std::string, int> lineOf;
    // emplace keeps the first entry, so of two lines naming the same ROM the earlier one counts.
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        lineOf.emplace(MenuOrderIdentity(order[i].crcKey, order[i].fileName), i);

    // The named ROMs by their line, the others in the catalogue's (title) order.
    std::vector<std::pair<int, int>> named;  // line, catalogue index
    std::vector<int> unnamed;
    for (int i = 0; i < catalogue.count(); ++i) {
        const RomEntry& entry = catalogue.entries[i];
        const auto found = lineOf.find(MenuOrderIdentity(CrcKeyText(entry.crc), entry.fileName));
        if (found != lineOf.end()) {
            named.emplace_back(found->second, i);
        } else {
            unnamed.push_back(i);
        }
    }
    if (named.empty()) return;
    // Sorts by line, then by catalogue index, so entries that share a line stay in title order.
    std::sort(named.begin(), named.end());
    std::vector<std::string> namedTitles;
    for (const auto& [line, index] : named) namedTitles.push_back(FoldAscii(catalogue.entries[index].current.title));

    // Each unnamed ROM goes before the first named one whose title sorts after its own.
    std::vector<std::vector<int>> before(named.size() + 1);
    // The search stops at the first later title, even if the named ROMs are not in title order:
    // with "m", "c" named, "d" goes before "m". Equal titles are passed, so an unnamed ROM follows
    // its named namesake.
    for (int index : unnamed) {
        const std::string title = FoldAscii(catalogue.entries[index].current.title);
        std::size_t slot = 0;
        while (slot < named.size() && namedTitles[slot].compare(title) <= 0) ++slot;
        before[slot].push_back(index);
    }
    std::vector<RomEntry> ordered;
    ordered.reserve(catalogue.entries.size());
    // One slot more than there are named ROMs: the last holds those that sort before none of them.
    // Each index is in exactly one place, so every entry is moved once.
    for (std::size_t slot = 0; slot <= named.size(); ++slot) {
        for (int index : before[slot]) ordered.push_back(std::move(catalogue.entries[index]));
        if (slot < named.size()) ordered.push_back(std::move(catalogue.entries[named[slot].second]));
    }
    catalogue.entries = std::move(ordered);
}

}  // namespace tarvelin
