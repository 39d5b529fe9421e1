// The ten options and the five paths of Settings, each described once: its INI key, which is also
// its name on the command line, the comment the INI file has above it, the options dialog's text for
// it and its member of Settings. The INI reader and writer, `tarvelin set` and `tarvelin options`,
// and the options dialog all take them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace tarvelin {

struct OptionSetting {
    const char* key;         // the INI key and the command-line name
    const char* iniComment;  // the INI file's line above "key=", lines apart by '\n'; "" for none
    const char* label;       // the options dialog's check box
    const char* tooltip;     // and its tooltip
    int32_t Settings::*field;
    bool rescans = false;  // what the scan derives depends on it: a change asks for a new scan
};

struct PathSetting {
    const char* key;         // the INI key and the command-line name
    const char* iniComment;  // the INI file's line above "key=", lines apart by '\n'; "" for none
    const char* label;       // the options dialog's group box around the path
    const char* tooltip;     // the tooltip of the dialog's ".." button that chooses the path
    std::string Settings::*field;
};

// In the order of the INI file.
inline constexpr std::array<OptionSetting, 10> kOptionSettings{{
    {"number", "# 1 to use numbering of the menu", "Number Roms", "Number menu", &Settings::number},
    {"showsmall", "# 1 to show multibootable roms <190k in the menu", "Mark Small Roms",
     "Mark roms smaller than 192k in the menu", &Settings::showsmall},
    {"lookupname", "# 1 to use names in database for menu", "Look Up Database Name", "Look up rom names in database",
     &Settings::lookupname, true},
    {"cleanlist", "# 1 to clean out the ( and [ stuff from GoodNES roms", "Clean Rom Names",
     "Clean markers like (U) and [a1] from rom names", &Settings::cleanlist, true},
    {"usevars", "# 1 to use variables from list", "Look Up Variables", "Use database variables", &Settings::usevars,
     true},
    {"padsize", "# 1 to pad file to power of 2 size for multibooting", "Pad Rom Size",
     "Pad rom size for turbo flash carts", &Settings::padsize},
    {"usesplash", "# 1 to use splash screen", "Use Splash Screen", "Use splash screen", &Settings::usesplash},
    {"usembyte", "# 1 to use megabyte for sizes", "Show Sizes In Mbyte", "Show sizes in megabyte instead of megabits",
     &Settings::usembyte},
    {"expert", "# 1 to use expert mode", "Use Expert Mode", "Expert mode, bypasses confirmation prompts",
     &Settings::expert},
    {"showsize", "# 1 to show sizes in filelist", "Show File Size In Rom List", "Show file sizes in rom list",
     &Settings::showsize},
}};

// In the order of the INI file, after the options.
inline constexpr std::array<PathSetting, 5> kPathSettings{{
    {"rompath", "# path to roms", "Rom Path", "Change rom directory", &Settings::rompath},
    {"kestrix", "# filenames to use", "Kestrix Rom", "Orignal Kestrix.gba rom", &Settings::kestrix},
    {"romfile", "", "Output Rom File", "Output Kestrix menu rom file", &Settings::romfile},
    {"varsfile", "", "Main Database", "Main database with rom names and variables", &Settings::varsfile},
    {"splashfile", "", "Splash File", "Raw splash image file", &Settings::splashfile},
}};

// The row with this key (letter case counts), or nullptr.
const OptionSetting* FindOptionSetting(std::string_view key);
// The place in kOptionSettings of the option with this field; every option field has one.
std::size_t OptionIndex(int32_t Settings::*field);
const PathSetting* FindPathSetting(std::string_view key);

}  // namespace tarvelin
