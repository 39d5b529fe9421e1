// What the faces show of each emulator flag of catalogue/EmulatorFlags.h: the info panel's check box
// and its tooltip, which the list's context menu, `tarvelin flags` and `tarvelin rom` show too. One
// row for each row of kEmulatorFlags, in its order, keyed by the bit; the build stops when the two part.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/CaptionRows.h"
#include "catalogue/EmulatorFlags.h"

namespace tarvelin {

struct FlagCaption {
    uint32_t bit;         // the bit of the core's row
    const char* label;    // the check box, before the bit in brackets; '&' before the letter that Alt takes
    const char* tooltip;  // and its tooltip
};

inline constexpr auto kFlagCaptions = std::to_array<FlagCaption>({
    {kFlagPpuHack, "Enable &PPU Hack", "Enable PPP speed hack"},
    {kFlagNoCpuHack, "Disable &CPU Hack", "Disable CPU hack"},
    {kFlagPalTiming, "Enable PA&L Timing", "Enable PAL timing, good for (E) games"},
    {kFlagFollowMemory, "&Follow Memory", "Enable for memory following, disable for sprite number following"},
});

inline constexpr auto kFlagKeyOf = [](const auto& row) { return row.bit; };
static_assert(InStep(kEmulatorFlags, kFlagCaptions, kFlagKeyOf), "kFlagCaptions follows kEmulatorFlags");

constexpr const FlagCaption& CaptionOf(const EmulatorFlag& flag) {
    return CaptionRowOf(kFlagCaptions, flag, kFlagKeyOf);
}

// The check box's text, with the bit that "+1" also names: "Enable &PPU Hack (1)".
inline std::string FlagLabel(const EmulatorFlag& flag) {
    return std::string(CaptionOf(flag).label) + " (" + std::to_string(flag.bit) + ")";
}

// The label as text outside the window: "Enable PPU Hack (1)".
inline std::string PlainLabel(const EmulatorFlag& flag) {
    std::string text;
    for (char c : FlagLabel(flag))
        if (c != '&') text += c;
    return text;
}

}  // namespace tarvelin
