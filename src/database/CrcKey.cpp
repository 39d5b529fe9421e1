/*
 * Turns a CRC-32 into its one key text and back.
 */
#include "database/CrcKey.h"

#include "common/Texts.h"

namespace tarvelin {

std::string CrcKeyText(uint32_t crc) { return HexDigits(crc, 8); }

std::optional<uint32_t> CrcOfKeyText(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    uint32_t crc = 0;
    for (const char c : text) {
        if (!IsLowerHexDigit(c)) return std::nullopt;
        // A digit's place in kLowerHexDigits is its value; the first digit ends highest.
        crc = crc << 4 | static_cast<uint32_t>(kLowerHexDigits.find(c));
    }
    return crc;
}

}  // namespace tarvelin
