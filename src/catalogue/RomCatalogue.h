// The catalogue: the one list of ROMs that the scan fills, the list shows, the info panel edits and
// the writer reads. Each entry holds its menu information three times: as scanned (defaults), as last
// confirmed (committed) and as shown and edited (current).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

inline constexpr int kMaxRoms = 4096;
inline constexpr std::size_t kTitleMax = 31;  // menu titles
inline constexpr std::size_t kNameMax = 255;  // fullName and comment from the main database

// What the classification tells of a ROM's dump; Incompatible wins over the others.
enum class DumpStatus { Good, BadDump, OverDump, Unknown, Incompatible };

struct DumpStatusName {
    DumpStatus status;
    const char* text;  // as the info panel, `tarvelin rom` and the JSON show it
};

inline constexpr std::array<DumpStatusName, 5> kDumpStatusNames{{
    {DumpStatus::Good, ""},
    {DumpStatus::BadDump, "Bad Dump"},
    {DumpStatus::OverDump, "Over Dump"},
    {DumpStatus::Unknown, "Unknown"},
    {DumpStatus::Incompatible, "Incompatible"},
}};

const char* DumpStatusText(DumpStatus status);

struct RomMenuInfo {
    std::string title;      // at most kTitleMax characters
    uint32_t size = 0;      // file length, iNES header included, rounded up to a multiple of 4
    uint32_t flags = 0;     // 1 PPU hack, 2 no CPU hack, 4 PAL timing, 32 follow memory; others carried
    uint32_t follow = 0;    // sprite number, or memory value with flag 32
    uint32_t excluded = 0;  // 1: left out of the menu
    std::string country;
    uint32_t mapper = 0;
    DumpStatus status = DumpStatus::Good;

    bool operator==(const RomMenuInfo&) const = default;
};

struct RomEntry {
    std::string fileName;   // any length that the file system holds; relative to rompath ("Hacks/Quest (U) [h1].nes"
                            // below it); the data is rompath + fileName
    std::string fullName;   // the main database's name, else the file's own name with ".nes", ".zip" and ".7z" cut off
    std::string comment;    // the main database's comment, else empty
    uint32_t crc = 0;       // CRC-32 of the image after its 16-byte header
    std::string patchFile;  // the patch beside the ROM that was applied, named as fileName is; else empty
    bool notInes = false;   // the file or archive member is no iNES image (a build leaves it out)
    // The image's first 16 bytes as the scan read them (zeros for those it does not have): what the
    // mapper, notInes and a NES 2.0 header's PAL timing come from, which a build checks again.
    std::array<uint8_t, 16> header{};
    bool copy = false;          // an exact copy of an earlier entry: the same CRC
    uint64_t headerLength = 0;  // what its iNES header's PRG and CHR sizes say (InesDeclaredLength); 0 for none
    RomMenuInfo defaults;
    RomMenuInfo committed;
    RomMenuInfo current;

    bool operator==(const RomEntry&) const = default;
};

struct RomCatalogue {
    std::vector<RomEntry> entries;  // list order and menu order; at most kMaxRoms

    int count() const { return static_cast<int>(entries.size()); }
};

// A text as a title holds it: its first kTitleMax bytes, cut before the UTF-8 character that would
// cross the end rather than through it (bytes that are not UTF-8 are cut at kTitleMax as they are).
std::string CutToTitle(std::string_view text);

void ClearCatalogue(RomCatalogue& catalogue);

// Marks every entry after the first of its CRC, in the catalogue's order, as a copy (and the others
// as none). Files that are no iNES image are no copies: their CRCs say nothing of a ROM.
void MarkExactCopies(RomCatalogue& catalogue);
// Exchanges two whole entries; an index outside the table changes nothing.
void SwapEntries(RomCatalogue& catalogue, int i, int j);
// Ascending by current title, folding A-Z; equal titles end up exactly where the exchange sort puts
// them (b, B, a gives a, B, b), since the order of such entries is what users have always seen.
void SortByTitle(RomCatalogue& catalogue);
// Both move the entry at index one place and return where it stands afterwards: index itself when
// nothing moved (the first entry up, the last down, an index outside the table).
int MoveEntryUp(RomCatalogue& catalogue, int index);
int MoveEntryDown(RomCatalogue& catalogue, int index);
// Moves the entry at from to the place to, the ones between closing up, and returns where it stands
// afterwards: to, or from itself when nothing moved (the same place, or an index outside the table).
int MoveEntryTo(RomCatalogue& catalogue, int from, int to);
// Moves the entries at rows, as one block in their present order, to stand right before the entry
// that is now at before (count(): at the end). Rows outside the table and repeats are passed over.
// Returns the block's first place afterwards, or -1 when nothing moved.
int MoveEntriesBefore(RomCatalogue& catalogue, std::vector<int> rows, int before);
// Where the entry at index of a table of count entries stands once MoveEntriesBefore(rows, before)
// has moved them: index itself when nothing moves or it is outside the table.
int PlaceAfterMove(int count, std::vector<int> rows, int before, int index);
// Title, flags, follow and excluded equal; size, country, mapper and status are not compared.
bool MenuSettingsEqual(const RomMenuInfo& a, const RomMenuInfo& b);

}  // namespace tarvelin
