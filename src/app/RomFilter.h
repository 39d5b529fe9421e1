// Which ROMs of the catalogue a filter keeps: typed text, matched against the file name, the title
// and the full name in any letter case (Unicode's simple case folding), and marks (bad dump, incompatible mapper,
// unknown, excluded, overdump, small). The window's filter box and the command line's --filter and --mark share it;
// moves, edits, builds and totals still act on the whole catalogue.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/RomCatalogue.h"
#include "menurom/ListMarks.h"

namespace tarvelin {

struct RomFilter {
    std::string text;            // empty: any
    std::vector<RomMark> marks;  // one of them must hold; empty: any

    bool Keeps(const RomEntry& entry) const;
};

// The catalogue indices that the filter keeps, in catalogue order.
std::vector<int> FilteredIndices(const RomCatalogue& catalogue, const RomFilter& filter);

// The mark of a word of kListMarks ("bad", "inc", ...); nothing for another word.
std::optional<RomMark> RomMarkFromName(std::string_view name);

}  // namespace tarvelin
