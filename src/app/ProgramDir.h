// Where the program keeps its files: beside the executable in a portable copy, which holds its
// tarvelw.ini there, or else in the per-user configuration directory (an installed copy). Choosing
// creates nothing: a command that only looks leaves no trace, and the first save creates the folder.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "common/DirectoryLock.h"

namespace tarvelin {

// The directory of the running executable, with its trailing separator; empty when unknown.
std::string ExecutableDirectory(const char* argv0);

// $XDG_CONFIG_HOME/tarvelin/ (an absolute XDG_CONFIG_HOME only) or ~/.config/tarvelin/; it may not
// exist yet.
std::string UserConfigDirectory();

// The program directory: executableDir when it holds a tarvelw.ini, else the per-user directory.
std::string ChooseProgramDir(const std::string& executableDir);

struct ProgramDirCreation {
    bool created = false;  // the folder (and any folder above it) was made now
    std::string error;     // why it is not there and could not be made; empty when it is there
};

// Makes the program directory when it is missing, before the first file is saved in it.
ProgramDirCreation CreateProgramDir(const std::string& dir);

// The program directory that a --home option names: made absolute, with its trailing separator.
// Nothing when it is empty (an unset variable, say), is not an existing directory, or is too long
// for the start-up paths beside it, with the reason in error; nothing is created.
std::optional<std::string> ProgramDirFromOption(const std::string& home, std::string& error);

// Who kept the program directory from being locked.
enum class ProgramDirLock {
    Locked,
    HeldByWindow,   // a window holds it, and holds it until it closes: not waited for
    HeldByCommand,  // a command held it past the wait of kProgramDirLockWait
    Unavailable,    // the lock file cannot be used: the lock's Problem() says why
    NotWritable,    // the directory cannot be written at all: the lock's Problem().systemError says why
};
inline constexpr std::chrono::seconds kProgramDirLockWait{30};

// Locks dir (ending with its separator) for role, "window" or "command", as both programs do: a
// command that holds it is waited for, a window is not. The window locks it for as long as it is
// open, a command that changes the directory's files from its load to its save.
[[nodiscard]] ProgramDirLock LockProgramDir(DirectoryLock& lock, const std::string& dir, const std::string& role);

}  // namespace tarvelin
