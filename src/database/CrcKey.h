// The key by which both databases know a ROM: the CRC-32 of its image after the iNES header, written
// as eight lower-case hexadecimal digits ("%08x") and compared exactly, case included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelin {

std::string CrcKeyText(uint32_t crc);
// The CRC that a key text of exactly that form stands for; nothing for any other text.
std::optional<uint32_t> CrcOfKeyText(std::string_view text);

}  // namespace tarvelin
