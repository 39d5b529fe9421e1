// Where the program keeps its files: beside the executable in a portable install, or in the per-user
// configuration directory when the executable's directory cannot be written (an install under /usr).
#pragma once

#include <optional>
#include <string>

namespace tarvelin {

// The directory of the running executable, with its trailing separator; empty when unknown.
std::string ExecutableDirectory(const char* argv0);

// $XDG_CONFIG_HOME/tarvelin/ or ~/.config/tarvelin/, created when missing.
std::string UserConfigDirectory();

// The program directory: executableDir when it can be written, else the per-user directory.
std::string ChooseProgramDir(const std::string& executableDir);

// The program directory that a --home option names: made absolute, with its trailing separator.
// Nothing when it is empty (an unset variable, say), is no existing directory, or is too long for
// the start-up paths beside it, with the reason in error; nothing is created.
std::optional<std::string> ProgramDirFromOption(const std::string& home, std::string& error);

bool IsWritableDirectory(const std::string& dir);

}  // namespace tarvelin
