// One ROM as the info panel shows it, as text lines for `tarvelin rom` and the edit commands.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/RomCatalogue.h"
#include "common/Texts.h"  // PrintableText

namespace tarvelin {

// The panel's values from the entry's current copy, with the file name, the CRC key and whether the
// ROM has custom settings (its confirmed values differ from the scanned ones).
std::string RomInfoText(const RomEntry& entry);

}  // namespace tarvelin
