// The temporary files that a signal must not leave behind: the ones being written now (by
// ReplacingFile) and the ones complete but not yet in their place, kept in a registry that the signal
// handlers (on Windows, the console's control handler) read, which remove them before the process
// ends as it would have.
#pragma once

#include <string>

namespace tarvelin {

// Called once at start: makes SIGINT, SIGTERM and SIGHUP remove the temporary files being written
// before the process ends by the signal as it would have without this, and a write past the file
// size limit fail (SIGXFSZ ignored). A signal that is ignored or already handled is left so.
void InstallTemporaryFileCleanup();

// A file that the signals of InstallTemporaryFileCleanup remove too, for as long as the guard lives:
// one that is complete but not yet in its place (a part of a set of files that replace another set
// together). A FolderOwner is the file in a temporary folder that names the process it belongs to:
// taken after the other files, and the folder with it when nothing else is left there; else it is
// put back, naming this process, so that a later start takes the folder for one left behind. Without
// a free place in the handlers' list the file is only not removed.
class TemporaryFileGuard {
public:
    enum class Kind { File, FolderOwner };
    explicit TemporaryFileGuard(const std::string& path, Kind kind = Kind::File);
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

private:
    int registration_ = -1;
};

// While one lives, those signals wait: a few steps that must not be cut in half (renames that put
// a set of files in place) end first, and the signal is acted on when the last such scope ends.
class SignalsDeferred {
public:
    SignalsDeferred();
    ~SignalsDeferred();
    SignalsDeferred(const SignalsDeferred&) = delete;
    SignalsDeferred& operator=(const SignalsDeferred&) = delete;
};

// The registry's own calls, for ReplacingFile: the place that now holds path (the absolute path),
// or -1 when none is free (the next Open of the target still removes the file if it is left behind);
// and the release of that place, which sets registration to -1. A handler that has claimed the place
// is ending the process, and keeps it.
int RegisterTemporaryFile(const std::string& path, bool folderOwner = false);
void ReleaseTemporaryFile(int& registration);

}  // namespace tarvelin
