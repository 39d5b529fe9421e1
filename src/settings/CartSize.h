// The cartridge size as a setting: a whole number of MiB up to the 32 MiB that a GBA addresses, read
// and written as "8M".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Bytes.h"

namespace tarvelin {

inline constexpr int64_t kCartridgeLimit = 32 * kMebibyte;  // the GBA's cartridge address space
inline constexpr int64_t kSmallestCartSize = kMebibyte;
// The sizes that the options dialog offers; the command line takes any whole number of MiB between.
inline constexpr int64_t kCartSizeChoices[] = {4 * kMebibyte, 8 * kMebibyte, 16 * kMebibyte, 32 * kMebibyte};

// "8M", "8m", "8MiB" or a bare "8": a whole number of MiB from 1 to 32, in bytes; nullopt otherwise.
std::optional<int64_t> ParseCartSize(std::string_view text);

// The size as ParseCartSize reads it back: "8M".
std::string CartSizeText(int64_t cartSize);

}  // namespace tarvelin
