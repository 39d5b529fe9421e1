// What the front ends say when the menu ROM does not fit the cartridge (menurom/CartridgeFit.h
// decides whether it does): the window and the command line warn with the same text.
#pragma once

#include <cstdint>
#include <string>

#include "menurom/CartridgeFit.h"

namespace tarvelin {

// A one-line warning for totals that do not fit; empty when they do.
std::string CartridgeWarning(const OutputTotals& totals, bool padsize, int64_t cartSize);

// The same warning for a written file of length bytes (the estimate can differ from the file, for a
// splash file that is not one screen long, say); empty when it fits.
std::string CartridgeFileWarning(int64_t length, int64_t cartSize);

}  // namespace tarvelin
