// Patched ROMs that cost memory: BPS patches of a few dozen bytes that make a small ROM as large as
// asked, and large ROMs with a one-byte IPS patch each, for the tests and the benchmarks of the
// memory that the scan and the build take for them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/PatchNumbers.h"
#include "support/RomFixtures.h"

namespace tarvelin::testing {

// A BPS patch that makes source targetSize bytes long: the source, then its bytes over and over (a
// target copy from the start).
inline Bytes GrowingBps(const Bytes& source, uint64_t targetSize) {
    const auto number = AppendPatchNumber;
    const auto le32 = [](Bytes& out, uint32_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    Bytes patch = {'B', 'P', 'S', '1'};
    number(patch, source.size()), number(patch, targetSize), number(patch, 0);
    number(patch, (source.size() - 1) << 2 | 0);               // source read
    number(patch, (targetSize - source.size() - 1) << 2 | 3);  // target copy from 0
    number(patch, 0);
    uLong targetCrc = crc32(0, source.data(), static_cast<uInt>(source.size()));
    for (uint64_t done = source.size(); done < targetSize;) {
        const auto piece = static_cast<uInt>(std::min<uint64_t>(source.size(), targetSize - done));
        targetCrc = crc32(targetCrc, source.data(), piece);
        done += piece;
    }
    le32(patch, ZlibCrc(source));
    le32(patch, static_cast<uint32_t>(targetCrc));
    le32(patch, ZlibCrc(patch));
    return patch;
}

// In folder (with its separator): 12 ROMs of 24 KiB, each made 50 MiB by a BPS patch of a few bytes.
inline void WriteGrownRoms(const std::string& folder) {
    for (int i = 0; i < 12; ++i) {
        const Bytes rom = InesImage(24 * 1024, static_cast<uint8_t>(i + 1));
        const std::string name = folder + "Grown " + std::to_string(i);
        WriteBytes(name + ".nes", rom);
        WriteBytes(name + ".bps", GrowingBps(rom, uint64_t{50} << 20));
    }
}

// In folder: 16 ROMs of 16 MiB, each with an IPS patch that changes one byte after the header.
inline void WriteLargePatchedRoms(const std::string& folder) {
    const Bytes ips = {'P', 'A', 'T', 'C', 'H', 0, 0, 16, 0, 1, 0xEE, 'E', 'O', 'F'};
    for (int i = 0; i < 16; ++i) {
        const std::string name = folder + "Large " + std::to_string(i);
        WriteBytes(name + ".nes", InesImage(16 << 20, static_cast<uint8_t>(i + 1)));
        WriteBytes(name + ".ips", ips);
    }
}

}  // namespace tarvelin::testing
