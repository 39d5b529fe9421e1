// A program run in a process group of its own and waited for as a whole, so that one that starts
// another and ends at once (a launcher, a wrapper script) is not taken for done while the other still
// runs; the group ended when this process is asked to end; and the folders of processes that are
// gone, found by the owner's process id that each holds.
//
//   const GroupRun run = RunInProcessGroupAndWait({"/usr/games/mgba-qt", file}, std::chrono::seconds(5));
//   RemoveWhatTheProgramUsed();
//   if (run.endedBy != 0) EndBySignal(run.endedBy);
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/Process.h"

namespace tarvelin {

struct GroupRun {
    bool started = false;
    int exitStatus = 0;  // the program's own exit status, or 128 + the signal that ended it
    // The signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) that asked this process to end while it waited,
    // upon which the group was ended; 0 when none came.
    int endedBy = 0;
    StartFailure failure;  // why the program could not be started
};

// Starts arguments (the program first, as a path) in a new process group and waits until no process
// of that group is left. SIGTERM, SIGHUP, SIGINT and SIGQUIT that reach this process meanwhile (those
// that are not ignored) end the group: SIGTERM, then SIGKILL once grace has passed. The caller then
// cleans up and ends itself by that signal. The signals are taken in the calling thread, so no other
// thread may be running.
GroupRun RunInProcessGroupAndWait(const std::vector<std::string>& arguments, std::chrono::milliseconds grace);

// True while any process of the process group is left.
bool ProcessGroupAlive(long long group);

// For a caller that waits in its own way (the window, on a timer): starts arguments in a process
// group of its own and returns the group's id, its first process's, or 0 with failure set. That
// process is this one's child: GroupLeaderEnded reaps it.
long long StartInProcessGroup(const std::vector<std::string>& arguments, StartFailure& failure);

// True once the group's first process, a child of this process, has ended (it is reaped then).
bool GroupLeaderEnded(long long group);

// Asks every process of the group to end.
void EndProcessGroup(long long group);

// Ends this process by signal, as that signal ends it (the cleanup of InstallTemporaryFileCleanup
// runs first).
[[noreturn]] void EndBySignal(int signal);

// Writes this process's id, in decimal, into folder + ownerFile; the error number when it could not be
// written, else 0.
int WriteOwnerFile(const std::string& folder, std::string_view ownerFile);

// Removes what a process that is gone left behind: each folder in parent whose name starts with
// prefix, that this user owns, and whose ownerFile names a process that no longer runs. A folder
// without an owner file (one being made now) is left alone, and no link is followed, neither the
// folder's own name nor anything in it.
void RemoveOrphanedFolders(const std::string& parent, std::string_view prefix, std::string_view ownerFile);

}  // namespace tarvelin
