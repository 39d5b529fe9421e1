// Starting another program and making a private temporary folder, as the system does them: on Linux
// the callers use POSIX directly; on Windows these are the one place of CreateProcessW and its
// quoting.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvelin {

// The command line that hands each of arguments to a Windows program as it stands, by the quoting
// rules of CommandLineToArgvW and the C runtime's start-up: an argument with a space, a tab or a
// quote, or an empty one, goes in quotes; a quote is escaped with a backslash, and the backslashes
// before a quote (or the closing one) are doubled.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

// Why a program was not started.
enum class StartFault {
    None,
    NoCommand,        // no program was named
    NoProcessGroups,  // this system runs no program in a group of its own
    SystemError,      // the system refused: systemError is its own words for why
    WindowsError,     // Windows refused: windowsError is the number GetLastError gave
};

struct StartFailure {
    StartFault fault = StartFault::None;
    std::string systemError;
    unsigned long windowsError = 0;

    bool operator==(const StartFailure&) const = default;
};

#ifdef _WIN32
struct ProgramRun {
    bool started = false;
    int exitStatus = 0;
    StartFailure failure;  // why it could not be started
};

// Starts arguments[0] with the others (never through cmd.exe) and waits for it to end. The program
// shares the console; a Ctrl+C there is the program's to act on while this one waits.
ProgramRun RunProgramAndWait(const std::vector<std::string>& arguments);
#endif

// The path of the running program's executable, or empty when the system does not say.
std::string RunningExecutablePath();

// Makes a new folder, readable by this user only on Linux, named prefix + six characters, in the
// system's temporary folder (TemporaryFolder of common/Paths.h), and returns its path without a
// trailing separator; nothing, with the error number in *errorNumber when it is given, when it
// cannot be made.
std::optional<std::string> MakeTemporaryFolder(const std::string& prefix, int* errorNumber = nullptr);

}  // namespace tarvelin
