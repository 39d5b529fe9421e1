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
// The largest ROM taken, plain or zipped: no NES ROM comes near it, and its size fits the header.
inline constexpr uint64_t kMaxRomSize = uint64_t{64} << 20;

// Continues the standard CRC-32 (polynomial 0xEDB88320, as zlib, PNG and Ethernet use) over more
// bytes; start with 0.
uint32_t UpdateCrc32(uint32_t crc, std::span<const uint8_t> bytes);

// The CRC-32 of everything after the first 16 bytes; 0 for an image of 16 bytes or less.
uint32_t RomImageCrc(std::span<const uint8_t> image);

// The mapper of an image's header; bytes the image does not have count as 0. NES 2.0 headers
// ((byte 7 & 0x0C) == 8) give (byte 6 >> 4) | (byte 7 & 0xF0) | ((byte 8 & 0x0F) << 8); other
// headers give (byte 6 >> 4) | (byte 7 & 0xF0) when bytes 12 to 15 are zero and (byte 7 & 0x0C) is 0,
// else only byte 6 >> 4, for the old headers that carry leftover text.
uint32_t InesMapperOf(std::span<const uint8_t> image);

// The size that a ROM of length bytes takes in the catalogue and in the menu ROM: rounded up to a
// multiple of 4, the ROM zero-filled to it.
constexpr uint64_t RomImageSize(uint64_t length) { return (length + 3) & ~uint64_t{3}; }

// The identity of an image read piece by piece: its header bytes, its length and the CRC of what
// follows the header.
struct RomImageDigest {
    uint8_t header[kInesHeaderSize] = {};
    uint64_t length = 0;
    uint32_t crc = 0;

    void Add(std::span<const uint8_t> bytes);
    uint32_t Mapper() const;

    bool operator==(const RomImageDigest&) const = default;
};

// The length that an iNES header's PRG and CHR ROM sizes and its trainer bit come to, the 16 header
// bytes included; a NES 2.0 header's larger sizes and its exponent form too. A size past kMaxRomSize
// gives kMaxRomSize + 1: no image is that large.
uint64_t InesDeclaredLength(const uint8_t (&header)[kInesHeaderSize]);

// True when a NES 2.0 header ((byte 7 & 0x0C) == 8) says PAL timing: byte 12's low two bits are 1.
bool IsPalHeader(const uint8_t (&header)[kInesHeaderSize]);

// True when data begins with the iNES magic "NES" 0x1A.
bool HasInesMagic(std::span<const uint8_t> data);

}  // namespace tarvelin
