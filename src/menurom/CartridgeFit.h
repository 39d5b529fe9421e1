// Whether the menu ROM fits the cartridge: the totals' estimate and, with padding on, the padded size
// must not pass the cartridge size, which is at most the 32 MiB that a GBA addresses. The front ends
// warn with the same text.
#pragma once

#include <cstdint>
#include <string>

#include "menurom/MenuList.h"
#include "settings/CartSize.h"

namespace tarvelin {

struct Settings;

// True when the estimate, and with padsize on the padded size, is at most cartSize.
bool FitsCartridge(const OutputTotals& totals, const Settings& settings, int64_t cartSize);

// The output length that decides: the padded size with padsize on, else the estimate.
int64_t CartridgeLength(const OutputTotals& totals, const Settings& settings);

// A one-line warning for totals that do not fit; empty when they do.
std::string CartridgeWarning(const OutputTotals& totals, const Settings& settings, int64_t cartSize);

// The same warning for a written file of length bytes (the estimate can differ from the file, for a
// splash file that is not one screen long, say); empty when it fits.
std::string CartridgeFileWarning(int64_t length, int64_t cartSize);

}  // namespace tarvelin
