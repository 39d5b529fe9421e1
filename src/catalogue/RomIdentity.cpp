#include "catalogue/RomIdentity.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace tarvelin {

namespace {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int round = 0; round < 8; ++round) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();

}  // namespace

const std::array<uint32_t, 256>& Crc32Table() { return kCrc32Table; }

uint32_t UpdateCrc32(uint32_t crc, std::span<const uint8_t> bytes) {
    // zlib's crc32 gives the table-driven result, several bytes a step.
    while (!bytes.empty()) {
        const std::size_t chunk = bytes.size() > (1u << 30) ? (1u << 30) : bytes.size();
        crc = static_cast<uint32_t>(::crc32(crc, bytes.data(), static_cast<uInt>(chunk)));
        bytes = bytes.subspan(chunk);
    }
    return crc;
}

uint32_t RomImageCrc(std::span<const uint8_t> image) {
    if (image.size() <= kInesHeaderSize) return 0;
    return UpdateCrc32(0, image.subspan(kInesHeaderSize));
}

uint32_t RomImageCrc(std::FILE* file) {
    std::vector<uint8_t> buffer(1 << 16);
    std::size_t skipped = 0;
    uint32_t crc = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        if (got == 0) break;
        std::size_t from = 0;
        if (skipped < kInesHeaderSize) {
            from = std::min(got, kInesHeaderSize - skipped);
            skipped += from;
        }
        crc = UpdateCrc32(crc, std::span<const uint8_t>(buffer.data() + from, got - from));
    }
    return crc;
}

uint32_t InesMapperNumber(uint8_t byte6, uint8_t byte7) {
    return static_cast<uint32_t>(byte6 >> 4) + static_cast<uint32_t>(byte7);
}

uint32_t InesMapperOf(std::span<const uint8_t> image) {
    const uint8_t byte6 = image.size() > 6 ? image[6] : 0;
    const uint8_t byte7 = image.size() > 7 ? image[7] : 0;
    return InesMapperNumber(byte6, byte7);
}

bool HasInesMagic(std::span<const uint8_t> data) {
    return data.size() >= 4 && data[0] == 'N' && data[1] == 'E' && data[2] == 'S' && data[3] == 0x1A;
}

}  // namespace tarvelin
