// The INI file "tarvelw.ini": read at start-up and on a full reload, written after the options and at
// closing, always as the same 45 CR LF lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace tarvelin {

inline constexpr const char* kDefaultMapperList =
    "mappers=0|1|2|3|4|7|9|11|15|16|17|18|19|21|22|23|24|25|26|32|33|34|65|66|67|68|69|70|71|72|73|75|76|78|"
    "79|80|86|87|92|93|94|97|99|105|151|152|180|228|232|";

// The 45 lines with every path at its longest come to some 12 KB; a file longer than this is none
// that the program wrote, and is read only so far.
inline constexpr uint64_t kMaxIniBytes = 64 * 1024;

enum class IniRead {
    Read,
    Missing,
    // The file is there but cannot be read, is longer than kMaxIniBytes, or holds lines without one
    // setting among them: it must not be written over.
    NotUnderstood,
};

// Reads the file into settings and mappers; a missing file changes nothing but the mapper list, which
// then is the default one, as it is when the file has no "mappers" line.
IniRead ReadSettings(const std::string& path, Settings& settings, MapperTable& mappers);

// The file's bytes for these settings.
std::string FormatSettings(const Settings& settings, const MapperTable& mappers);

// Writes the file, replacing the old one only once the new one is complete; false, with the old file
// untouched, when it could not be written.
// *errorNumber, when given, gets the system's error number of a write that failed (0 otherwise).
[[nodiscard]] bool WriteSettings(const std::string& path, const Settings& settings, const MapperTable& mappers,
                                 int* errorNumber = nullptr);

// Fills mappers from a line that begins with "mappers=".
void ParseMapperList(std::string_view line, MapperTable& mappers);

}  // namespace tarvelin
