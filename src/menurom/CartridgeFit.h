// Whether the menu ROM fits a GBA cartridge, which addresses at most 32 MiB: the totals' estimate and,
// with padding on, the padded size must not pass it. The front ends warn with the same text.
#pragma once

#include <cstdint>
#include <string>

#include "menurom/MenuList.h"

namespace tarvelin {

struct Settings;

inline constexpr int64_t kCartridgeLimit = 33554432;  // 32 MiB, the GBA's cartridge address space

// True when the estimate, and with padsize on the padded size, is at most kCartridgeLimit.
bool FitsCartridge(const OutputTotals& totals, const Settings& settings);

// The output length that decides: the padded size with padsize on, else the estimate.
int64_t CartridgeLength(const OutputTotals& totals, const Settings& settings);

// A one-line warning for totals that do not fit; empty when they do.
std::string CartridgeWarning(const OutputTotals& totals, const Settings& settings);

// The same warning for a written file of length bytes (the estimate can differ from the file, for a
// splash file that is not one screen long, say); empty when it fits.
std::string CartridgeFileWarning(int64_t length);

}  // namespace tarvelin
