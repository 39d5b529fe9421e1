// The saved menu order (settings/MenuOrderFile.h) and the catalogue: loading a folder sorts it by title
// and then follows the file: the ROMs it names come in its order, the others where their titles place
// them among those.
#pragma once

#include <string>
#include <vector>

#include "catalogue/RomCatalogue.h"
#include "settings/MenuOrderFile.h"

namespace tarvelin {

// The catalogue's present order as the file's lines.
MenuOrder MenuOrderOf(const RomCatalogue& catalogue);

// The file's bytes for the catalogue in its present order: one line a ROM, CR LF.
std::string FormatMenuOrder(const RomCatalogue& catalogue);

// Writes the catalogue's order, replacing the old file only once the new one is complete; false, with
// the old file untouched, when it could not be written.
[[nodiscard]] bool SaveMenuOrder(const std::string& path, const RomCatalogue& catalogue);

// Reorders the title-sorted catalogue: the ROMs that order names (by key and file name together) in
// its order; each other ROM right before the first named ROM whose title sorts after its own (folded
// as SortByTitle folds them), else at the end, keeping title order among themselves. Lines naming no
// ROM of the catalogue are passed over.
void ApplyMenuOrder(RomCatalogue& catalogue, const MenuOrder& order);

}  // namespace tarvelin
