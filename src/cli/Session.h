// What every sub-command starts from: the program directory (from --home, else beside the executable
// or in the user's configuration directory), the application state with its start-up paths, the
// console report, and the jobs, run on the command's own thread with their outcomes printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Saves.h"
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
    bool noCache = false;  // scans read every file, and write what they found into the scan cache
    bool quiet = false;    // a command that saves prints only its errors and warnings (--quiet)
    // The words after the name of a command that reads its own (`flags`), as they were typed: the
    // parser would drop the "--" that parts its ROMs from its changes.
    std::vector<std::string> commandWords;
};

// The program directory that the options name.
std::string ProgramDirFor(const GlobalOptions& options);

class Session {
public:
    explicit Session(const GlobalOptions& options);

    AppState state;
    ConsoleReport report;

    // Locks the program directory for a command that changes its files, before anything is loaded,
    // after making the directory (and saying so) when it is not there yet:
    // until the command ends, no other command or window can write over what it saves. Waits a
    // while for another command; false, after the error, when the window has the directory open, the
    // wait ran out, or the lock file cannot be used (nothing would keep two commands apart).
    bool LockForChanges();
    // LockForChanges for a command that scans the ROM folder. An installed copy whose directory is not
    // made yet has no ROM folder either: that is said, as the scan says it, and nothing is made.
    bool LockToScan();
    // The start-up loading job: tarvelw.ini, both databases, the emulator image's length. A split
    // build that was ended while it put its files in place is finished first (as LockForChanges
    // does), with a word on standard error.
    void LoadSettings();
    // The scan, with its message when the ROM path could not be listed (and false then). With
    // --verbose, the files that the scan did not take are named on standard error.
    bool Scan();
    // The start-up loading job, then the scan.
    bool LoadAndScan();
    // The exit status of a command whose scan failed: a usage error while an installed copy has no
    // ROM folder yet (the scan said how to set one), else a failure.
    int ScanFailed() const { return noRomFolder_ ? kExitUsage : kExitFailed; }
    // A save's messages; false when it did not save.
    bool Saved(const SaveOutcome& outcome);
    // A job's outcome: its messages, then its end.
    void ShowJobEnd(const std::vector<Message>& messages);

private:
    // Ends the work that an earlier command or window began and did not end (a split build's set).
    void FinishInterruptedWork();

    bool verbose_;
    bool noRomFolder_ = false;
    bool locked_ = false;
    DirectoryLock lock_;
};

// The chosen sub-command's name ("list", "splash render"), recorded once the command line names it,
// for PrintError: a message from code shared by several commands then still says whose it is.
void SetCommandName(const std::string& name);
const std::string& CommandName();

// Prints a command-line error to standard error: "tarvelin: COMMAND: ..." once the command is known,
// "tarvelin: ..." before. A text that already starts with "COMMAND: " is not named twice. Its control
// characters are shown as PrintableText shows them.
void PrintError(const std::string& text);

}  // namespace tarvelin
