// The emulator flags of a ROM's menu entry, each described once: its bit in the flags word and its name
// on the command line. The panel, the list's context menu, `tarvelin flags` and `tarvelin rom` take
// them from here; the panel's check box and its tooltip are app/FlagCaptions.h's, a row for each row.
#pragma once

#include <array>
#include <cstdint>

namespace tarvelin {

inline constexpr uint32_t kFlagPpuHack = 1;
inline constexpr uint32_t kFlagNoCpuHack = 2;
inline constexpr uint32_t kFlagPalTiming = 4;
inline constexpr uint32_t kFlagFollowMemory = 32;  // the follow value is a memory value, not a sprite

struct EmulatorFlag {
    uint32_t bit;
    const char* name;  // "+name" and "-name" on the command line, as "+bit" and "-bit" are
};

// In the order of the panel's boxes.
inline constexpr std::array<EmulatorFlag, 4> kEmulatorFlags{{
    {kFlagPpuHack, "ppu"},
    {kFlagNoCpuHack, "nocpu"},
    {kFlagPalTiming, "pal"},
    {kFlagFollowMemory, "memory"},
}};

// Every bit of the table: the boxes keep these alone, any other bit of a flags word is dropped.
inline constexpr uint32_t kEmulatorFlagBits = [] {
    uint32_t bits = 0;
    for (const EmulatorFlag& flag : kEmulatorFlags) bits |= flag.bit;
    return bits;
}();

// The row of a bit of the table.
constexpr const EmulatorFlag& EmulatorFlagOf(uint32_t bit) {
    for (const EmulatorFlag& flag : kEmulatorFlags)
        if (flag.bit == bit) return flag;
    throw "no such flag in kEmulatorFlags";  // stops the build when used in a constant
}

}  // namespace tarvelin
