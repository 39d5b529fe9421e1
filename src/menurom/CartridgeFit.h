// Whether the menu ROM fits the cartridge: the totals' estimate and, with padding on, the padded size
// must not pass the cartridge size, which is at most the 32 MiB that a GBA addresses. The front ends
// warn with the same text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Bytes.h"
#include "menurom/MenuList.h"

namespace tarvelin {

struct Settings;

inline constexpr int64_t kCartridgeLimit = 32 * kMebibyte;  // the GBA's cartridge address space
inline constexpr int64_t kSmallestCartSize = kMebibyte;
// The sizes that the options dialog offers; the command line takes any whole number of MiB between.
inline constexpr int64_t kCartSizeChoices[] = {4 * kMebibyte, 8 * kMebibyte, 16 * kMebibyte, 32 * kMebibyte};

// "8M", "8m", "8MiB" or a bare "8": a whole number of MiB from 1 to 32, in bytes; nullopt otherwise.
std::optional<int64_t> ParseCartSize(std::string_view text);

// The size as ParseCartSize reads it back: "8M".
std::string CartSizeText(int64_t cartSize);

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
