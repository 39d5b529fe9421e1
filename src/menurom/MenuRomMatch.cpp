#include "menurom/MenuRomMatch.h"

#include <algorithm>

#include "catalogue/RomCatalogue.h"
#include "menurom/MenuRomHeader.h"

namespace tarvelin {

std::string_view BareMenuTitle(std::string_view title) {
    if (title.starts_with("* ") || title.starts_with("  ")) title.remove_prefix(2);
    std::size_t digits = 0;
    while (digits < title.size() && title[digits] >= '0' && title[digits] <= '9') ++digits;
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
    std::vector<RomMatchResult> results;
    for (const MenuRomEntry& rom : contents.entries) {
        bool same = false;
        int titled = -1;
        for (int i = 0; i < catalogue.count() && !same; ++i) {
            const RomEntry& entry = catalogue.entries[i];
            same = std::find(rom.trimmedCrcs.begin(), rom.trimmedCrcs.end(), entry.crc) != rom.trimmedCrcs.end();
            if (titled < 0 && TitleMatches(rom.title, entry.current.title)) titled = i;
        }
        if (same) continue;
        results.push_back(titled >= 0 ? RomMatchResult{rom.number, RomMatch::Changed, titled}
                                      : RomMatchResult{rom.number, RomMatch::NotFound, -1});
    }
    return results;
}

}  // namespace tarvelin
