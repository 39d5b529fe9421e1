// "tarvelw.cfg" beside tarvelw.ini: the settings of settings/ConfigTable.h as "key=value" lines with
// CR LF. Lines it does not know (comments, settings of a later version) are kept byte for byte when
// the file is written again; a file that is not one of ours is never written over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/ConfigTable.h"

namespace tarvelin {

enum class ConfigRead {
    Read,
    Missing,
    // The file is there but cannot be read, or holds a line that is neither a comment nor
    // "key=value", or a NUL byte: it must not be written over.
    NotUnderstood,
};

// Reads the file's settings into values; a setting without a line, or with a value that cannot be
// read, keeps the value it had. A missing or not understood file changes nothing.
ConfigRead ReadConfig(const std::string& path, ConfigValues& values);

// The file's bytes once values are written into oldText (the file as it is; empty for none): each
// setting's first line takes its value in place, a later line of the same key goes, a setting without
// a line gets one at the end, and every other line stays as it is. nullopt when oldText is not
// understood.
std::optional<std::string> FormatConfig(std::string_view oldText, const ConfigValues& values);

// Writes values into the file at path, replacing it only once the new one is complete. False, with
// the old file untouched, when it is not understood or could not be written.
// *errorNumber, when given, gets the system's error number of a write that failed (0 otherwise).
[[nodiscard]] bool WriteConfig(const std::string& path, const ConfigValues& values, int* errorNumber = nullptr);

}  // namespace tarvelin
