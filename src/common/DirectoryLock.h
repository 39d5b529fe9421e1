// An exclusive lock on a program directory. A command that changes its files holds it from its load
// to its save, and the window for as long as it is open, so that two of them never lose each other's
// changes: the second waits, or is told who holds the directory. The lock is the operating system's
// (flock) on the file "tarvelw.lock" there, so it goes with its holder, however that ends. A lock
// file that cannot be used (a directory, a symbolic link, a file that may not be opened) is no lock:
// the caller stops rather than go on unguarded.
//
//   DirectoryLock lock;
//   switch (lock.Acquire(programDir, "command", std::chrono::seconds(30))) {
//       case DirectoryLock::Status::HeldByOther: ... lock.Holder() ...
//       case DirectoryLock::Status::Unavailable: ... lock.Problem().fault, .path, .systemError ...
//       case DirectoryLock::Status::DirectoryNotWritable: ... lock.Problem().systemError ...
#pragma once

#include <chrono>
#include <string>

namespace tarvelin {

// What is wrong with a lock file that cannot be used.
enum class LockFileFault {
    None,
    Directory,       // its name is a directory's
    SymbolicLink,    // its name is a symbolic link's, which may lead anywhere
    CannotOpen,      // the system does not open it: systemError says why
    NotRegularFile,  // a device, a pipe or a socket
    HardLink,        // another file's second name
};

struct LockProblem {
    LockFileFault fault = LockFileFault::None;
    std::string path;         // the lock file's
    std::string systemError;  // the system's own words, for CannotOpen and a directory that cannot be written

    bool operator==(const LockProblem&) const = default;
};

class DirectoryLock {
public:
    enum class Status {
        Acquired,
        HeldByOther,  // still held when the wait ran out; Holder() says by whom
        Unavailable,  // the lock file cannot be made or used: nothing is locked; Problem() says why
        // The directory itself cannot be written (its permissions, a read-only file system), so no
        // lock file can be made there, nor any other file: Problem().systemError is the system's reason.
        DirectoryNotWritable,
    };

    DirectoryLock() = default;
    ~DirectoryLock();  // releases it
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Waits up to wait for the lock on dir (which ends with its separator); role ("window",
    // "command") and the process id are written into the lock file for others to read.
    Status Acquire(const std::string& dir, const std::string& role, std::chrono::milliseconds wait);
    // Acquire as the faces do: at once, or after waiting up to wait for a command, which ends soon;
    // the window holds the directory for as long as it is open, so it is not waited for.
    Status AcquireWaitingForCommands(const std::string& dir, const std::string& role, std::chrono::milliseconds wait);
    void Release();

    // Of the other holder, as it wrote itself: its role, a blank and its process id.
    const std::string& Holder() const { return holder_; }
    // The holder's role alone ("window", "command"), or empty when unknown.
    std::string HolderRole() const;
    // Why the lock was unavailable: the lock file's path and what is wrong with it.
    const LockProblem& Problem() const { return problem_; }

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // the lock file's HANDLE while held
#else
    int fd_ = -1;
#endif
    std::string holder_;
    LockProblem problem_;
};

inline constexpr const char* kLockFileName = "tarvelw.lock";

}  // namespace tarvelin
