// The saved menu order "tarvelw.ord": the ROMs in the order that the user gave them, one line each, the
// CRC key and the file name separated by "|". Loading a folder sorts it by title and then follows the
// file: the ROMs it names come in its order, the others where their titles place them among those.
#pragma once

#include <string>
#include <vector>

#include "catalogue/RomCatalogue.h"
#include "common/TextLines.h"

namespace tarvelin {

struct MenuOrderLine {
    std::string crcKey;  // "%08x", as CrcKeyText forms it
    std::string fileName;

    bool operator==(const MenuOrderLine&) const = default;
};

using MenuOrder = std::vector<MenuOrderLine>;

// The file is read as far as a catalogue can use it: one line a ROM, each at most a key, a "|" and
// a file name.
inline constexpr TextLimits kMenuOrderLimits{
    .maxLines = kMaxRoms, .maxBytes = uint64_t{kMaxRoms} * 1024, .asCustomDatabase = true};

// The file's lines; a missing file gives none. A line that is not an eight-digit key, a "|" and a
// file name is skipped, and so is a repeat of an earlier line. cut, when given, tells whether the
// file held more than kMenuOrderLimits let through, which is passed over.
MenuOrder LoadMenuOrder(const std::string& path, bool* cut = nullptr);

// The file's bytes for the catalogue in its present order: one line a ROM, CR LF.
std::string FormatMenuOrder(const RomCatalogue& catalogue);

// Writes the catalogue's order, replacing the old file only once the new one is complete; false, with
// the old file untouched, when it could not be written.
[[nodiscard]] bool SaveMenuOrder(const std::string& path, const RomCatalogue& catalogue);

// Reorders the title-sorted catalogue: the ROMs that order names (by key and file name together) in
// its order; each other ROM right before the first named ROM whose title sorts after its own (folded
// as SortByTitle folds them), else at the end, keeping title order among themselves. Lines naming no
// ROM of the catalogue are passed over. The selection is left as it was.
void ApplyMenuOrder(RomCatalogue& catalogue, const MenuOrder& order);

}  // namespace tarvelin
