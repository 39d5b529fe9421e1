// The 48-byte header before each ROM of the menu ROM: the menu title (31 bytes and a NUL), then the
// ROM's size, flags and follow value and a reserved word, each 32-bit little-endian.
#pragma once

#include <cstddef>

namespace tarvelin {

inline constexpr std::size_t kMenuRomHeaderSize = 48;
inline constexpr std::size_t kHeaderTitleLength = 32;  // the title field, its terminating NUL included
inline constexpr std::size_t kHeaderSizeOffset = 32;
inline constexpr std::size_t kHeaderFlagsOffset = 36;
inline constexpr std::size_t kHeaderFollowOffset = 40;
inline constexpr std::size_t kHeaderReservedOffset = 44;

}  // namespace tarvelin
