// The variable-length numbers of BPS and UPS patches, as the tests write patches byte by byte: seven
// bits a byte, low first, the last byte's top bit set, each byte after the first counting one more.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvelin::testing {

inline void AppendPatchNumber(std::vector<uint8_t>& out, uint64_t value) {
    for (;;) {
        const uint8_t low = value & 0x7f;
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | low);
            return;
        }
        out.push_back(low);
        --value;
    }
}

}  // namespace tarvelin::testing
