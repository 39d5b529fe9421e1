// The emulator flags of a ROM's menu entry, each described once: its bit in the flags word, its name on
// the command line, the info panel's check box and its tooltip. The panel, the list's context menu,
// `tarvelin flags` and `tarvelin rom` take them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin {

inline constexpr uint32_t kFlagPpuHack = 1;
inline constexpr uint32_t kFlagNoCpuHack = 2;
inline constexpr uint32_t kFlagPalTiming = 4;
inline constexpr uint32_t kFlagFollowMemory = 32;  // the follow value is a memory value, not a sprite

struct EmulatorFlag {
    uint32_t bit;
    const char* name;     // "+name" and "-name" on the command line
    const char* label;    // the info panel's check box, '&' before the letter that Alt takes
    const char* tooltip;  // and its tooltip
};

// In the order of the panel's boxes.
inline constexpr std::array<EmulatorFlag, 4> kEmulatorFlags{{
    {kFlagPpuHack, "ppu", "Enable &PPU Hack (1)", "Enable PPP speed hack"},
    {kFlagNoCpuHack, "nocpu", "Disable &CPU Hack (2)", "Disable CPU hack"},
    {kFlagPalTiming, "pal", "Enable PA&L Timing (4)", "Enable PAL timing, good for (E) games"},
    {kFlagFollowMemory, "memory", "&Follow Memory (32)",
     "Enable for memory following, disable for sprite number following"},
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

// The label as text outside the window: "Enable PPU Hack (1)".
inline std::string PlainLabel(const EmulatorFlag& flag) {
    std::string text;
    for (const char* c = flag.label; *c != '\0'; ++c)
        if (*c != '&') text += *c;
    return text;
}

}  // namespace tarvelin
