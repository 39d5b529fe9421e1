// The menu line of each ROM, the two views of the ROM list ("Info" and "Menu") and the output totals:
// pure functions of the catalogue and what they read of the settings (ListDisplay).
#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "catalogue/RomCatalogue.h"
#include "menurom/ListMarks.h"
#include "settings/Settings.h"

namespace tarvelin {

// How the menu's lines are formed: numbered ("1. "), and small ROMs marked ("* ", the others two blanks).
struct MenuLineStyle {
    bool numbered = false;
    bool marksSmall = false;

    static MenuLineStyle Of(const Settings& settings) { return {settings.number != 0, settings.showsmall != 0}; }
};

// Whether the build puts the entry into the menu ROM and gives it a menu number: it is not excluded,
// and the scan found an iNES image in it (a file that is no ROM is left out, as an excluded one is).
bool GoesIntoMenu(const RomEntry& entry);

// What the list's lines and totals read of the settings, and nothing else.
struct ListDisplay {
    MenuLineStyle lines;
    bool showsize = false;   // the Info view's "[NKB] " before each line
    bool usesplash = false;  // the totals count a splash screen
    bool padsize = false;    // the totals give the padded size too, and it is what must fit
    bool usembyte = false;   // the totals in mbyte rather than mbit

    static ListDisplay Of(const Settings& settings) {
        return {MenuLineStyle::Of(settings), settings.showsize != 0, settings.usesplash != 0, settings.padsize != 0,
                settings.usembyte != 0};
    }
};

// The menu line of an entry that is the number-th one that goes into the menu: "* " or two blanks
// (marksSmall), then "N. " (numbered), then the title. Not cut here.
std::string BuildMenuLine(const RomEntry& entry, int number, MenuLineStyle style);

// The menu line as the header holds it and the Menu view shows it: its first kTitleMax bytes, cut
// before a UTF-8 character rather than through it, as every title is cut.
std::string HeaderMenuLine(const RomEntry& entry, int number, MenuLineStyle style);

// The Info view's line: size mark, the marks that go before the others, those right before the name,
// the file name.
std::string BuildInfoLine(const RomEntry& entry, const ListDisplay& options);

struct OutputTotals {
    int included = 0;      // the entries that go into the menu
    int64_t estimate = 0;  // emulator image + splash + (size + 48) for each of them
    int64_t padded = 1;    // the smallest power of two strictly greater than the estimate
    std::string countText;
    std::string sizeText;  // "%.2f", or "%.2f/%.2f" with padding, an exact half rounded up
    std::string unitText;  // " mbit" or " mbyte"

    bool operator==(const OutputTotals&) const = default;
};

// The lines of the ROM list in the view, one per entry in catalogue order. The Menu view shows what
// the headers hold; an entry that does not go into the menu has an empty Menu line.
std::vector<std::string> RomListLines(const RomCatalogue& catalogue, const ListDisplay& options, ListMode mode);

// The totals for the catalogue with an emulator image of emulatorImageSize bytes.
OutputTotals ComputeOutputTotals(const RomCatalogue& catalogue, const ListDisplay& options, int64_t emulatorImageSize);

// The smallest power of two strictly greater than length (1 for lengths below 1), at most 2^62.
int64_t PaddedLength(int64_t length);

// A value with two decimals, an exact half rounded up (0.125 gives "0.13").
std::string FormatTwoDecimals(double value);

}  // namespace tarvelin
