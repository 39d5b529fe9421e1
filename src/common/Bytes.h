// Byte helpers: the mebibyte that sizes are shown in, and little-endian numbers in byte buffers, as the
// formats the program reads and writes store them (the menu ROM's headers, zip records, BMP headers,
// patches, splash pixels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvelin {

inline constexpr int64_t kMebibyte = 1048576;

// The unsigned number in bytes, least significant first; at most eight bytes.
inline uint64_t ReadLittleEndian(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

inline uint16_t ReadLe16(const uint8_t* at) { return static_cast<uint16_t>(ReadLittleEndian({at, 2})); }
inline uint32_t ReadLe32(const uint8_t* at) { return static_cast<uint32_t>(ReadLittleEndian({at, 4})); }

// Writes value over bytes, least significant byte first, as many bytes as the span holds.
inline void WriteLittleEndian(std::span<uint8_t> bytes, uint64_t value) {
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

inline void WriteLe16(uint8_t* at, uint16_t value) { WriteLittleEndian({at, 2}, value); }
inline void WriteLe32(uint8_t* at, uint32_t value) { WriteLittleEndian({at, 4}, value); }

}  // namespace tarvelin
