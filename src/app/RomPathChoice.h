// The ROM folder as the folder choosers hand it on: the path ends with its separator, as the scan and
// the writer join file names straight onto it, and a choice is a change only when it names another
// folder.
#pragma once

#include <optional>
#include <string>

namespace tarvelin {

// The chosen folder as rompath holds it, with a separator at its end; nothing when that passes the
// path field's length, since a path cut short names another folder.
std::optional<std::string> RomPathFromChooser(const std::string& chosen);

// Whether a newly chosen ROM path names another folder than the previous one: letter case does not
// count where the file system ignores it (Windows, macOS), and counts where it does not (Linux).
bool RomPathChanged(const std::string& previous, const std::string& chosen);

}  // namespace tarvelin
