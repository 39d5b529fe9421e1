// A ROM's identity: the CRC-32 of its image after the 16-byte iNES header (so copies whose headers
// differ are one game), its database key text, and the mapper number from header bytes 6 and 7.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "database/CrcKey.h"

namespace tarvelin {

inline constexpr std::size_t kInesHeaderSize = 16;

// Continues the standard CRC-32 (polynomial 0xEDB88320, as zlib, PNG and Ethernet use) over more
// bytes; start with 0.
uint32_t UpdateCrc32(uint32_t crc, std::span<const uint8_t> bytes);

// The CRC-32 of everything after the first 16 bytes; 0 for an image of 16 bytes or less.
uint32_t RomImageCrc(std::span<const uint8_t> image);

// (byte6 >> 4) + byte7, byte 7 taken whole: 0 to 270.
uint32_t InesMapperNumber(uint8_t byte6, uint8_t byte7);

// The mapper of an image's header; bytes the image does not have count as 0.
uint32_t InesMapperOf(std::span<const uint8_t> image);


// True when data begins with the iNES magic "NES" 0x1A.
bool HasInesMagic(std::span<const uint8_t> data);

}  // namespace tarvelin
