// Whether the menu ROM fits the cartridge: the totals' estimate and, with padding on, the padded size
// must not pass the cartridge size, which is at most the 32 MiB that a GBA addresses. The warnings
// are app/CartridgeReport.h's.
#pragma once

#include <cstdint>

#include "menurom/MenuList.h"
#include "settings/CartSize.h"

namespace tarvelin {

// True when the estimate, and with padsize on the padded size, is at most cartSize.
bool FitsCartridge(const OutputTotals& totals, bool padsize, int64_t cartSize);

// The output length that decides: the padded size with padsize on, else the estimate.
int64_t CartridgeLength(const OutputTotals& totals, bool padsize);

}  // namespace tarvelin
