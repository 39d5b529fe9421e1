#include "database/CrcKey.h"

namespace tarvelin {

std::string CrcKeyText(uint32_t crc) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[i] = kDigits[crc & 0xF];
        crc >>= 4;
    }
    return text;
}

}  // namespace tarvelin
