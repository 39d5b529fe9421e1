// The key by which both databases know a ROM: the CRC-32 of its image after the iNES header, written
// as eight lower-case hexadecimal digits ("%08x") and compared exactly, case included.
#pragma once

#include <cstdint>
#include <string>

namespace tarvelin {

std::string CrcKeyText(uint32_t crc);

}  // namespace tarvelin
