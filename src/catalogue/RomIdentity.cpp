#include "catalogue/RomIdentity.h"

#include <zlib.h>


namespace tarvelin {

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
