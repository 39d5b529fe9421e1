// What the faces show of each setting of settings/SettingsTable.h and settings/ConfigTable.h: the
// options dialog's check box or group box and its tooltip, which `tarvelin options` and the help of
// `tarvelin set` show too. One row for each row of the core's tables, in their order, keyed by the
// setting's key; the build stops when the two part.
#pragma once

#include <array>

#include "app/CaptionRows.h"
#include "settings/ConfigTable.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

struct SettingCaption {
    const char* key;      // the key of the core's row
    const char* label;    // the options dialog's check box, or for a path the group box around it
    const char* tooltip;  // its tooltip; for a path the tooltip of the ".." button that chooses it
};

inline constexpr auto kOptionCaptions = std::to_array<SettingCaption>({
    {"number", "Number Roms", "Number menu"},
    {"showsmall", "Mark Small Roms", "Mark roms smaller than 192k in the menu"},
    {"lookupname", "Look Up Database Name", "Look up rom names in database"},
    {"cleanlist", "Clean Rom Names", "Clean markers like (U) and [a1] from rom names"},
    {"usevars", "Look Up Variables", "Use database variables"},
    {"padsize", "Pad Rom Size", "Pad rom size for turbo flash carts"},
    {"usesplash", "Use Splash Screen", "Use splash screen"},
    {"usembyte", "Show Sizes In Mbyte", "Show sizes in megabyte instead of megabits"},
    {"expert", "Use Expert Mode", "Expert mode, bypasses confirmation prompts"},
    {"showsize", "Show File Size In Rom List", "Show file sizes in rom list"},
});

inline constexpr auto kPathCaptions = std::to_array<SettingCaption>({
    {"rompath", "Rom Path", "Change rom directory"},
    {"kestrix", "Kestrix Rom", "Orignal Kestrix.gba rom"},
    {"romfile", "Output Rom File", "Output Kestrix menu rom file"},
    {"varsfile", "Main Database", "Main database with rom names and variables"},
    {"splashfile", "Splash File", "Raw splash image file"},
});

inline constexpr auto kConfigCaptions = std::to_array<SettingCaption>({
    {"cartsize", "Cartridge Size",
     "Cartridge size: the menu ROM is to fit it (Make Roms (Split) writes one file for each)"},
    {"subfolders", "Scan Subfolders", "Scan the folders below the rom path too"},
    {"nointrotitles", "No-Intro Titles",
     "Clean rom names the No-Intro way: up to the first ( or [, with The, A or An put in front"},
    {"softpatch", "Apply Patches",
     "Apply the .bps, .ips or .ups patch beside a rom of the same name when the menu rom is made"},
    {"autopal", "PAL From Header", "Set the PAL flag of roms the database does not know whose header or name says PAL"},
    {"tryemulator", "Try Emulator",
     "The GBA emulator that Try in Emulator runs, %f for the file (empty: mgba-qt, mgba or "
     "visualboyadvance-m, the first found)"},
    {"scancache", "Scan Cache",
     "Keep what each scan found in the rom files, so that a file that has not changed is not read again"},
});

inline constexpr auto kSettingKeyOf = [](const auto& row) { return Key(row.key); };
static_assert(InStep(kOptionSettings, kOptionCaptions, kSettingKeyOf), "kOptionCaptions follows kOptionSettings");
static_assert(InStep(kPathSettings, kPathCaptions, kSettingKeyOf), "kPathCaptions follows kPathSettings");
static_assert(InStep(kConfigSettings, kConfigCaptions, kSettingKeyOf), "kConfigCaptions follows kConfigSettings");

// The captions of a row of the core's tables.
constexpr const SettingCaption& CaptionOf(const OptionSetting& option) {
    return CaptionRowOf(kOptionCaptions, option, kSettingKeyOf);
}
constexpr const SettingCaption& CaptionOf(const PathSetting& path) {
    return CaptionRowOf(kPathCaptions, path, kSettingKeyOf);
}
constexpr const SettingCaption& CaptionOf(const ConfigSetting& setting) {
    return CaptionRowOf(kConfigCaptions, setting, kSettingKeyOf);
}

}  // namespace tarvelin
