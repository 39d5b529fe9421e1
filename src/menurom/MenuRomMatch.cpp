/*
 * Collects the catalogue's CRCs in a set, passes over each ROM that has one of them, and compares
 * the bare titles of the others with the catalogue's entries in order. Only Changed and NotFound
 * are reported, so an empty result means that each ROM read was found by CRC.
 */
#include "menurom/MenuRomMatch.h"

#include <algorithm>
#include <unordered_set>

#include "catalogue/RomCatalogue.h"
#include "menurom/MenuRomHeader.h"

namespace tarvelin {

std::string_view BareMenuTitle(std::string_view title) {
    if (title.starts_with("* ") || title.starts_with("  ")) title.remove_prefix(2);
    std::size_t digits = 0;
    while (digits < title.size() && title[digits] >= '0' && title[digits] <= '9') ++digits;
    // Digits go only with ". " behind them: "12. 1942" gives "1942", while a plain "1942" stays
    // whole.
    if (digits > 0 && title.substr(digits).starts_with(". ")) title.remove_prefix(digits + 2);
    return title;
}

namespace {

// The header keeps 31 bytes of the menu line, so a full one may end within the catalogue's title.
bool TitleMatches(std::string_view headerTitle, const std::string& title) {
    const std::string_view bare = BareMenuTitle(headerTitle);
    if (headerTitle.size() == kHeaderTitleLength - 1) return std::string_view(title).starts_with(bare);
    return bare == title;
}

}  // namespace

std::vector<RomMatchResult> MatchCatalogue(const MenuRomContents& contents, const RomCatalogue& catalogue) {
    std::unordered_set<uint32_t> crcs;
    for (const RomEntry& entry : catalogue.entries) crcs.insert(entry.crc);
    std::vector<RomMatchResult> results;
    for (const MenuRomEntry& rom : contents.entries) {
        // Any of the four CRCs will do, since a file up to 3 bytes shorter than the stored data
        // may have been filled up with zeros.
        if (std::any_of(rom.trimmedCrcs.begin(), rom.trimmedCrcs.end(), [&](uint32_t crc) { return crcs.count(crc); }))
            continue;
        // Only a ROM that no file has is looked for by its title.
        const auto titled =
            std::find_if(catalogue.entries.begin(), catalogue.entries.end(),
                         [&](const RomEntry& entry) { return TitleMatches(rom.title, entry.current.title); });
        // With several matching titles the first entry wins; the index holds only while the
        // catalogue's entries keep their order.
        results.push_back(
            titled != catalogue.entries.end()
                ? RomMatchResult{rom.number, RomMatch::Changed, static_cast<int>(titled - catalogue.entries.begin())}
                : RomMatchResult{rom.number, RomMatch::NotFound, -1});
    }
    return results;
}

}  // namespace tarvelin
