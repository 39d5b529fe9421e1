// Which ROMs of a menu ROM no longer match their files in the ROM folder: each ROM is found in the
// catalogue by its CRC, else by its title, whose size mark and menu number are read past.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "menurom/MenuRomReader.h"

namespace tarvelin {

struct RomCatalogue;

enum class RomMatch {
    Same,      // a file of the folder has the ROM's CRC
    Changed,   // the file of the same title has another CRC
    NotFound,  // no file has its CRC or its title
};

struct RomMatchResult {
    int number = 0;  // the ROM's menu number
    RomMatch match = RomMatch::Same;
    int index = -1;  // the catalogue entry of a changed ROM

    bool operator==(const RomMatchResult&) const = default;
};

// The header title without the size mark ("* " or two blanks) and the menu number ("12. ") that the
// menu line may put before it.
std::string_view BareMenuTitle(std::string_view title);

// One result for each ROM that is not Same, in menu order.
std::vector<RomMatchResult> MatchCatalogue(const MenuRomContents& contents, const RomCatalogue& catalogue);

}  // namespace tarvelin
