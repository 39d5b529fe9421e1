// What the command line alone does with the settings, whose names, INI keys and labels are those of
// settings/SettingsTable.h: reading an option's value, and the forms in which `tarvelin options`
// prints them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ConfigTable.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

// on/off, 1/0, yes/no, true/false in any letter case; false when the text is none of them.
bool ParseOnOff(std::string_view text, int32_t& value);

// The lines of `tarvelin options`: "number      on   Number Roms", "rompath     /roms/". A path or a
// command shows its control characters as PrintableText shows them.
std::string OptionLine(const OptionSetting& option, const Settings& settings);
std::string PathLine(const PathSetting& path, const Settings& settings);
std::string MapperLine(const MapperTable& mappers);
// "cartsize    8M   Cartridge Size", "subfolders  on   Scan Subfolders": a setting of tarvelw.cfg.
std::string ConfigLine(const ConfigSetting& setting, const ConfigValues& values);

// The path as it is stored: absolute, so that it means the same from any working directory; a ROM
// path ends with its separator. Empty, with error set, when it cannot be stored.
std::string StoredPath(const PathSetting& setting, const std::string& value, std::string& error);

// Why the menu ROM cannot be written at path: its folder is not there, or is no folder; empty when it
// is. Unlike a ROM folder on a card that may be out, a build would only fail later.
std::string OutputFolderProblem(const std::string& path);

// "0|1|2" (no "|" after the last one); empty for an empty list.
std::string MapperListText(const MapperTable& mappers);

}  // namespace tarvelin
