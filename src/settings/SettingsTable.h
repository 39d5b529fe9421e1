// The ten options and the five paths of Settings, each described once: its INI key, which is also
// its name on the command line, the comment the INI file has above it and its member of Settings. The
// INI reader and writer, `tarvelin set` and `tarvelin options`, and the options dialog all take them
// from here; what the faces show of each is app/SettingCaptions.h's, a row for each row here.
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
    int32_t Settings::*field;
    bool rescans = false;  // what the scan derives depends on it: a change asks for a new scan
};

struct PathSetting {
    const char* key;         // the INI key and the command-line name
    const char* iniComment;  // the INI file's line above "key=", lines apart by '\n'; "" for none
    std::string Settings::*field;
};

// In the order of the INI file.
inline constexpr std::array<OptionSetting, 10> kOptionSettings{{
    {"number", "# 1 to use numbering of the menu", &Settings::number},
    {"showsmall", "# 1 to show multibootable roms <190k in the menu", &Settings::showsmall},
    {"lookupname", "# 1 to use names in database for menu", &Settings::lookupname, true},
    {"cleanlist", "# 1 to clean out the ( and [ stuff from GoodNES roms", &Settings::cleanlist, true},
    {"usevars", "# 1 to use variables from list", &Settings::usevars, true},
    {"padsize", "# 1 to pad file to power of 2 size for multibooting", &Settings::padsize},
    {"usesplash", "# 1 to use splash screen", &Settings::usesplash},
    {"usembyte", "# 1 to use megabyte for sizes", &Settings::usembyte},
    {"expert", "# 1 to use expert mode", &Settings::expert},
    {"showsize", "# 1 to show sizes in filelist", &Settings::showsize},
}};

// In the order of the INI file, after the options.
inline constexpr std::array<PathSetting, 5> kPathSettings{{
    {"rompath", "# path to roms", &Settings::rompath},
    {"kestrix", "# filenames to use", &Settings::kestrix},
    {"romfile", "", &Settings::romfile},
    {"varsfile", "", &Settings::varsfile},
    {"splashfile", "", &Settings::splashfile},
}};

// The row with this key (letter case counts), or nullptr.
const OptionSetting* FindOptionSetting(std::string_view key);
// The place in kOptionSettings of the option with this field; every option field has one.
std::size_t OptionIndex(int32_t Settings::*field);
const PathSetting* FindPathSetting(std::string_view key);

}  // namespace tarvelin
