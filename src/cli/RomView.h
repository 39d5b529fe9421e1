// One ROM as the info panel shows it, as text lines for `tarvelin rom` and the edit commands.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

// The text as a terminal line shows it: a control character (an escape sequence, a line break) as
// "\xHH", so that a file name can neither drive the terminal nor split its line. The JSON output
// keeps the exact bytes.
std::string PrintableText(std::string_view text);

// The panel's values from the entry's current copy, with the file name, the CRC key and whether the
// ROM has custom settings (its confirmed values differ from the scanned ones).
std::string RomInfoText(const RomEntry& entry);

}  // namespace tarvelin
