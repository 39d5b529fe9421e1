// An exclusive lock on a program directory. A command that changes its files holds it from its load
// to its save, and the window for as long as it is open, so that two of them never lose each other's
// changes: the second waits, or is told who holds the directory. The lock is the operating system's
// (flock) on the file "tarvelw.lock" there, so it goes with its holder, however that ends.
//
//   DirectoryLock lock;
//   if (lock.Acquire(programDir, "command", std::chrono::seconds(30)) == DirectoryLock::Status::HeldByOther)
//       ... lock.Holder() ...
#pragma once

#include <chrono>
#include <string>

namespace tarvelin {

class DirectoryLock {
public:
    enum class Status {
        Acquired,
        HeldByOther,  // still held when the wait ran out; Holder() says by whom
        Unavailable,  // the lock file cannot be made (a read-only directory): nothing is locked
    };

    DirectoryLock() = default;
    ~DirectoryLock();  // releases it
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Waits up to wait for the lock on dir (which ends with its separator); role ("window",
    // "command") and the process id are written into the lock file for others to read.
    Status Acquire(const std::string& dir, const std::string& role, std::chrono::milliseconds wait);
    void Release();

    // Of the other holder, as it wrote itself: its role, a blank and its process id.
    const std::string& Holder() const { return holder_; }
    // The holder's role alone ("window", "command"), or empty when unknown.
    std::string HolderRole() const;

private:
    int fd_ = -1;
    std::string holder_;
};

inline constexpr const char* kLockFileName = "tarvelw.lock";

}  // namespace tarvelin
