// What both faces show of a menu ROM that was opened: which emulator image the reading assumed, the
// list of its ROMs with their database names, and the texts of a fault, of a ROM that no longer
// matches its file, and of an extracted ROM.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "menurom/MenuRomExtract.h"
#include "menurom/MenuRomMatch.h"
#include "menurom/MenuRomReader.h"

namespace tarvelin {

struct MainDatabase;
struct RomCatalogue;

// "2 ROMs, 38904 bytes".
std::string MenuRomSizeText(const MenuRomContents& contents);

// What verify reports, one line each: the first fault, or, for a sound file, each ROM that no longer
// matches its file in the ROM folder (MatchCatalogue: by CRC, then by name). A file passes when it is
// sound and every ROM matches.
struct VerifyReport {
    bool sound = false;
    int notMatching = 0;  // ROMs that no longer match the ROM folder
    std::vector<std::string> lines;

    bool Passed() const { return sound && notMatching == 0; }
};
// folder: the ROM folder's catalogue as the last scan left it, with the settings' menu line style;
// none when the folder was not scanned, and then no ROM is matched.
VerifyReport VerifyMenuRomReport(const MenuRomContents& contents, const RomCatalogue* folder, MenuLineStyle style,
                                 int64_t cartridgeLimit = kCartridgeLimit);

// "2 ROMs no longer match the ROM folder": why a sound file does not pass.
std::string NotMatchingText(int count);

// Reads the menu ROM at path. With emulatorGiven the image at emulatorPath is taken as the file's
// own; otherwise emulatorPath is the kestrix setting's image, used when the file begins with it and
// else passed over for a search. An image that cannot be read is no image. Each ROM's length is its
// header's size, or the shorter one whose CRC a file of the catalogue or the main database has.
MenuRomContents OpenMenuRom(const std::string& path, const std::string& emulatorPath, bool emulatorGiven,
                            const RomCatalogue& catalogue, const MainDatabase& database);

// One ROM as the list shows it.
struct MenuRomRow {
    int number = 0;
    std::string title;
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t follow = 0;
    std::string crcText;  // "%08x"
    uint32_t mapper = 0;
    std::string databaseName;  // the main database's name for the CRC, or empty

    bool operator==(const MenuRomRow&) const = default;
};

std::vector<MenuRomRow> MenuRomRows(const MenuRomContents& contents, const MainDatabase& database);

// How the ROMs were found: "the ROMs found behind it" (the known image) or "the ROMs found by search".
std::string MenuRomStartText(const MenuRomContents& contents);

// The fault as a sentence without a final stop: "ROM 3's data (at offset 1234) does not begin with
// the iNES magic".
std::string MenuRomFaultText(const MenuRomFaultAt& fault);

// "ROM 2 "2. Alpha": Alpha (U).nes in the ROM folder changed since the build (CRC 1a2b3c4d, the
// file's 5e6f7a8b)", or that no file of the folder has it.
std::string RomMatchText(const RomMatchResult& result, const MenuRomContents& contents, const RomCatalogue& catalogue);

// The names that extract gives the ROMs, without ".nes", in menu order: the ROM folder's file name
// where a file of the catalogue has the ROM's CRC, else the title without its size mark and menu
// number.
std::vector<std::string> ExtractNames(const MenuRomContents& contents, const RomCatalogue& catalogue);

// "Wrote DIR/Alpha.nes (40976 bytes)" or why it was not written.
std::string ExtractedRomText(const ExtractedRom& rom);

}  // namespace tarvelin
