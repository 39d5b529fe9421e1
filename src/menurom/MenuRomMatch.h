// Which ROMs of a menu ROM no longer match their files in the ROM folder: each ROM is matched by its
// CRC first, then by its name, the menu line that the build gives a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "menurom/MenuList.h"
#include "menurom/MenuRomReader.h"

namespace tarvelin {

struct RomCatalogue;

enum class RomMatch {
    Same,      // a file of the folder has the ROM's CRC
    Changed,   // no file has it, and the file of its name has another CRC: it changed since the build
    NotFound,  // no file has its CRC, and no one file its name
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

// One result for each ROM that is not Same, in menu order. A ROM that no file of the catalogue has by
// its CRC is looked for by its name: among the files that go into the menu, the one whose menu line,
// as the header holds it in style, is the ROM's title with the size mark and number read past (they
// may have changed since the build); of several such files, the one whose whole line with its
// number is the ROM's title. Excluded files and files that are no ROM never are a ROM's name.
std::vector<RomMatchResult> MatchCatalogue(const MenuRomContents& contents, const RomCatalogue& catalogue,
                                           MenuLineStyle style);

}  // namespace tarvelin
