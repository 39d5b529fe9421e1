#include "catalogue/RomIdentity.h"

#include <libdeflate.h>

#include <algorithm>

namespace tarvelin {

uint32_t UpdateCrc32(uint32_t crc, std::span<const uint8_t> bytes) {
    // libdeflate's CRC folds with carry-less multiplication where the processor has it: several times
    // zlib's table speed, the same numbers.
    return bytes.empty() ? crc : libdeflate_crc32(crc, bytes.data(), bytes.size());
}

uint32_t RomImageCrc(std::span<const uint8_t> image) {
    if (image.size() <= kInesHeaderSize) return 0;
    return UpdateCrc32(0, image.subspan(kInesHeaderSize));
}

uint32_t InesMapperOf(std::span<const uint8_t> image) {
    const auto byte = [&](std::size_t i) -> uint32_t { return i < image.size() ? image[i] : 0; };
    const uint32_t low = byte(6) >> 4;
    const uint32_t high = byte(7) & 0xF0;
    // NES 2.0 marks itself in byte 7 and carries four more mapper bits in byte 8.
    if ((byte(7) & 0x0C) == 0x08) return low | high | ((byte(8) & 0x0F) << 8);
    // A clean iNES header; one with text left in bytes 7 to 15 ("DiskDude!") has only byte 6's nibble.
    const bool clean = (byte(7) & 0x0C) == 0 && byte(12) == 0 && byte(13) == 0 && byte(14) == 0 && byte(15) == 0;
    return clean ? low | high : low;
}

void RomImageDigest::Add(std::span<const uint8_t> bytes) {
    if (length < kInesHeaderSize) {
        const std::size_t into = std::min<std::size_t>(bytes.size(), kInesHeaderSize - length);
        std::copy_n(bytes.begin(), into, header + length);
        length += into;
        bytes = bytes.subspan(into);
    }
    crc = UpdateCrc32(crc, bytes);
    length += bytes.size();
}

uint32_t RomImageDigest::Mapper() const {
    return InesMapperOf(std::span<const uint8_t>(header, std::min<uint64_t>(length, kInesHeaderSize)));
}

bool HasInesMagic(std::span<const uint8_t> data) {
    return data.size() >= 4 && data[0] == 'N' && data[1] == 'E' && data[2] == 'S' && data[3] == 0x1A;
}

bool IsPalHeader(const uint8_t (&header)[kInesHeaderSize]) {
    return (header[7] & 0x0C) == 0x08 && (header[12] & 0x03) == 1;
}

}  // namespace tarvelin
