#include "database/CrcKey.h"

#include "common/Texts.h"

namespace tarvelin {

std::string CrcKeyText(uint32_t crc) {
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[i] = kLowerHexDigits[crc & 0xF];
        crc >>= 4;
    }
    return text;
}

}  // namespace tarvelin
