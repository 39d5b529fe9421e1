// The names by which the command line reads and shows the settings: the INI keys, with the options
// dialog's labels beside the ten options, and the forms in which `tarvelin options` prints them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace tarvelin {

struct FlagSetting {
    const char* key;
    const char* label;
    int32_t Settings::*field;
};

struct PathSetting {
    const char* key;
    const char* label;
    std::string Settings::*field;
};

// In the order of the INI file.
inline constexpr std::array<FlagSetting, 10> kFlagSettings{{
    {"number", "Number Roms", &Settings::number},
    {"showsmall", "Mark Small Roms", &Settings::showsmall},
    {"lookupname", "Look Up Database Name", &Settings::lookupname},
    {"cleanlist", "Clean Rom Names", &Settings::cleanlist},
    {"usevars", "Look Up Variables", &Settings::usevars},
    {"padsize", "Pad Rom Size", &Settings::padsize},
    {"usesplash", "Use Splash Screen", &Settings::usesplash},
    {"usembyte", "Show Sizes In Mbyte", &Settings::usembyte},
    {"expert", "Use Expert Mode", &Settings::expert},
    {"showsize", "Show File Size In Rom List", &Settings::showsize},
}};

inline constexpr std::array<PathSetting, 5> kPathSettings{{
    {"rompath", "Rom Path", &Settings::rompath},
    {"kestrix", "Kestrix Rom", &Settings::kestrix},
    {"romfile", "Output Rom File", &Settings::romfile},
    {"varsfile", "Main Database", &Settings::varsfile},
    {"splashfile", "Splash File", &Settings::splashfile},
}};

const FlagSetting* FindFlagSetting(std::string_view key);
const PathSetting* FindPathSetting(std::string_view key);

// on/off, 1/0, yes/no, true/false in any letter case; false when the text is none of them.
bool ParseOnOff(std::string_view text, int32_t& value);

// The lines of `tarvelin options`: "number      on   Number Roms", "rompath     /roms/".
std::string FlagLine(const FlagSetting& flag, const Settings& settings);
std::string PathLine(const PathSetting& path, const Settings& settings);
std::string MapperLine(const MapperTable& mappers);

// "0|1|2" (no "|" after the last one); empty for an empty list.
std::string MapperListText(const MapperTable& mappers);

}  // namespace tarvelin
