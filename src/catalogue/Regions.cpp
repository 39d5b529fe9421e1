/*
 * Looks regions up in the kRegions table by name, code or country; a scan from the top means that
 * the first matching row wins.
 */
#include "catalogue/Regions.h"

#include "common/Texts.h"

namespace tarvelin {

const Region* RegionNamed(std::string_view word) {
    for (const Region& region : kRegions)
        if (word == region.name) return &region;
    return nullptr;
}

const Region* RegionOfWord(std::string_view word) {
    // Rows without a code hold "", so the code is compared only when it is not empty; otherwise an
    // empty word would match Taiwan.
    for (const Region& region : kRegions)
        if ((*region.code && word == region.code) || word == region.name) return &region;
    return nullptr;
}

std::string_view RegionId(const Region& region) { return *region.code ? region.code : region.name; }

std::optional<std::vector<const Region*>> RegionNamesOfGroup(std::string_view group) {
    std::vector<const Region*> regions;
    // The bound includes group.size(), so an empty group or a trailing comma gives one more, empty
    // word, which fails the whole group.
    for (std::size_t start = 0; start <= group.size();) {
        const std::size_t comma = std::min(group.find(',', start), group.size());
        const Region* region = RegionNamed(TrimmedBlanks(group.substr(start, comma - start)));
        if (!region) return std::nullopt;
        regions.push_back(region);
        start = comma + 1;
    }
    return regions;
}

bool IsPalCountry(std::string_view country) {
    for (const Region& region : kRegions)
        if (region.pal && country == region.country) return true;
    return false;
}

}  // namespace tarvelin
