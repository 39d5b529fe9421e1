// What every sub-command starts from: the program directory (from --home, else beside the executable
// or in the user's configuration directory), the application state with its start-up paths, the
// console report, and the jobs run on a worker thread as the window runs them.
#pragma once

#include <functional>
#include <string>

#include "app/AppState.h"
#include "cli/ConsoleReport.h"
#include "common/DirectoryLock.h"

namespace tarvelin {

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The options that come before (or, for convenience, after) the sub-command.
struct GlobalOptions {
    std::string argv0;
    std::string home;  // the checked program directory of --home; empty: beside the executable, else
                       // the per-user directory
    bool verbose = false;
    bool noCache = false;  // scans read every file and leave the scan cache alone
};

// The program directory that the options name.
std::string ProgramDirFor(const GlobalOptions& options);

class Session {
public:
    explicit Session(const GlobalOptions& options);

    AppState state;
    ConsoleReport report;

    // Runs job on the job runner's worker thread and waits for it; the job's result.
    bool RunJob(const std::function<bool()>& job);
    // Locks the program directory for a command that changes its files, before anything is loaded,
    // after making the directory (and saying so) when it is not there yet:
    // until the command ends, no other command or window can write over what it saves. Waits a
    // while for another command; false, after the error, when the window has the directory open, the
    // wait ran out, or the lock file cannot be used (nothing would keep two commands apart).
    bool LockForChanges();
    // The start-up loading job: tarvelw.ini, both databases, the emulator image's length.
    void LoadSettings();
    // The start-up loading job, then the scan; false when the ROM path could not be listed. With
    // --verbose, the files that the scan did not take are named on standard error.
    bool LoadAndScan();

private:
    bool verbose_;
    DirectoryLock lock_;
};

// The chosen sub-command's name ("list", "splash render"), recorded once the command line names it,
// for PrintError: a message from code shared by several commands then still says whose it is.
void SetCommandName(const std::string& name);
const std::string& CommandName();

// Prints a command-line error to standard error: "tarvelin: COMMAND: ..." once the command is known,
// "tarvelin: ..." before. A text that already starts with "COMMAND: " is not named twice.
void PrintError(const std::string& text);

}  // namespace tarvelin
