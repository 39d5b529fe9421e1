// The regions that ROM names carry, once for every rule that reads them: the codes of GoodNES tags
// ("(U)", "(JUE)"), the names of No-Intro tags ("(USA)", "(USA, Europe)") and the country that the
// info panel shows for each. The classification's countries and the region preference of one version
// of each game both read this table.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tarvelin {

struct Region {
    const char* code;     // the GoodNES code; "" where GoodNES has none
    const char* name;     // the No-Intro name
    const char* country;  // the country shown, spelled as the GoodNES markers have it ("German")
    bool pal = false;     // its consoles ran at PAL timing (Brazil's PAL-M and the Asian markets did not)
};

inline constexpr Region kRegions[] = {
    {"U", "USA", "USA"},
    {"E", "Europe", "Europe", true},
    {"J", "Japan", "Japan"},
    {"W", "World", "World"},
    {"F", "France", "France", true},
    {"G", "Germany", "German", true},
    {"SW", "Sweden", "Sweden", true},
    {"I", "Italy", "Italy", true},
    {"A", "Australia", "Australia", true},
    {"As", "Asia", "Asia"},
    {"CF", "Canada", "Canada"},
    {"K", "Korea", "Korea"},
    {"C", "China", "China"},
    {"S", "Spain", "Spain", true},
    {"H", "Netherlands", "Netherlands", true},
    {"B", "Brazil", "Brazil"},
    {"", "Taiwan", "Taiwan"},
    {"", "Hong Kong", "Hong Kong"},
    {"", "Russia", "Russia"},
    {"", "United Kingdom", "United Kingdom", true},
    {"", "UK", "United Kingdom", true},
    {"", "Scandinavia", "Scandinavia", true},
    {"", "Denmark", "Denmark", true},
    {"", "Finland", "Finland", true},
    {"", "Norway", "Norway", true},
    {"", "Portugal", "Portugal", true},
    {"", "Greece", "Greece", true},
    {"", "Poland", "Poland", true},
    {"", "Mexico", "Mexico"},
    {"", "Latin America", "Latin America"},
    {"", "Argentina", "Argentina"},
    {"", "Austria", "Austria", true},
    {"", "Belgium", "Belgium", true},
    {"", "Switzerland", "Switzerland", true},
    {"", "Ireland", "Ireland", true},
    {"", "Israel", "Israel", true},
    {"", "India", "India"},
    {"", "New Zealand", "New Zealand", true},
    {"", "South Africa", "South Africa", true},
    {"", "Turkey", "Turkey", true},
    {"", "Croatia", "Croatia", true},
    {"", "Czech", "Czech", true},
    {"", "Hungary", "Hungary", true},
};

// True for the country of a region whose consoles ran at PAL timing ("Europe", "German").
bool IsPalCountry(std::string_view country);

// The region whose No-Intro name is word, letter case counting; nullptr for another word.
const Region* RegionNamed(std::string_view word);

// The region whose GoodNES code or No-Intro name is word, letter case counting; nullptr otherwise.
const Region* RegionOfWord(std::string_view word);

// How a preference names a region: its code, or its name where GoodNES has no code.
std::string_view RegionId(const Region& region);

// The regions of a parenthesised group's text ("USA, Europe") when each of its comma-separated words
// is a No-Intro region name; nullopt otherwise.
std::optional<std::vector<const Region*>> RegionNamesOfGroup(std::string_view group);

}  // namespace tarvelin
