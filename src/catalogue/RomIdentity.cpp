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

namespace {

// A NES 2.0 ROM size: count units of unit bytes, or with the top nibble all ones, 2^E * (2M + 1)
// bytes from the low byte's E (six bits) and M (two).
uint64_t Nes2RomSize(uint8_t low, uint8_t top, uint64_t unit) {
    if (top != 0x0F) return ((uint64_t{top} << 8) | low) * unit;
    const unsigned exponent = low >> 2;
    const uint64_t multiplier = (low & 3) * 2 + 1;
    return exponent > 32 ? kMaxRomSize + 1 : (uint64_t{1} << exponent) * multiplier;
}

}  // namespace

uint64_t InesDeclaredLength(const uint8_t (&header)[kInesHeaderSize]) {
    constexpr uint64_t kPrgUnit = 16384, kChrUnit = 8192, kTrainer = 512;
    const bool nes2 = (header[7] & 0x0C) == 0x08;
    const uint64_t prg = nes2 ? Nes2RomSize(header[4], header[9] & 0x0F, kPrgUnit) : header[4] * kPrgUnit;
    const uint64_t chr = nes2 ? Nes2RomSize(header[5], header[9] >> 4, kChrUnit) : header[5] * kChrUnit;
    const uint64_t length = kInesHeaderSize + ((header[6] & 0x04) ? kTrainer : 0) + prg + chr;
    return std::min(length, kMaxRomSize + 1);
}

bool IsPalHeader(const uint8_t (&header)[kInesHeaderSize]) {
    return (header[7] & 0x0C) == 0x08 && (header[12] & 0x03) == 1;
}

}  // namespace tarvelin
