#include "common/DirectoryLock.h"

#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace tarvelin {

#ifndef _WIN32

namespace {

// Opens the lock file in dir, creating it; -1, with problem set, when it is not one that can be used.
// The file is written (the holder's note) and truncated, so it must be a file of its own: not a link
// that leads elsewhere, not a second name of another file, not a device or a pipe. notWritable is set
// when the fault is the directory's: no file at all can be written there.
int OpenLockFile(const std::string& dir, std::string& problem, bool& notWritable) {
    const std::string path = dir + kLockFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        const bool denied = error == EACCES || error == EPERM || error == EROFS;
        if (denied && ::access(dir.empty() ? "." : dir.c_str(), W_OK) != 0) {
            notWritable = true;
            problem = std::strerror(errno == 0 ? error : errno);
        } else if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            problem = path + " is a symbolic link";
        } else if (error == EISDIR) {
            problem = path + " is a directory";
        } else {
            problem = path + " cannot be opened: " + std::strerror(error);
        }
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = path + " is not a regular file";
    } else if (info.st_nlink > 1) {
        problem = path + " is another file's second name (a hard link)";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

#endif

DirectoryLock::~DirectoryLock() { Release(); }

DirectoryLock::Status DirectoryLock::Acquire(const std::string& dir, const std::string& role,
                                             std::chrono::milliseconds wait) {
    Release();
    holder_.clear();
    problem_.clear();
#ifndef _WIN32
    bool notWritable = false;
    const int fd = OpenLockFile(dir, problem_, notWritable);
    if (fd < 0) return notWritable ? Status::DirectoryNotWritable : Status::Unavailable;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            char text[128] = {};
            const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
            holder_.assign(text, got > 0 ? static_cast<std::size_t>(got) : 0);
            while (!holder_.empty() && (holder_.back() == '\n' || holder_.back() == '\0')) holder_.pop_back();
            ::close(fd);
            return Status::HeldByOther;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string self = role + " " + std::to_string(::getpid()) + "\n";
    // Only a note for the others' messages: the lock holds whether or not it is written.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, self.data(), self.size(), 0) < 0) holder_.clear();
    fd_ = fd;
    return Status::Acquired;
#else
    (void)role, (void)wait;
    problem_ = dir + kLockFileName + " cannot be locked on this system";
    return Status::Unavailable;
#endif
}

DirectoryLock::Status DirectoryLock::AcquireWaitingForCommands(const std::string& dir, const std::string& role,
                                                               std::chrono::milliseconds wait) {
    const Status status = Acquire(dir, role, std::chrono::milliseconds(0));
    if (status != Status::HeldByOther || HolderRole() == "window") return status;
    return Acquire(dir, role, wait);
}

void DirectoryLock::Release() {
#ifndef _WIN32
    if (fd_ < 0) return;
    // The file stays: removing it could let two holders lock two different files of one name.
    if (::ftruncate(fd_, 0) != 0) holder_.clear();
    ::close(fd_);  // closing drops the lock
    fd_ = -1;
#endif
}

std::string DirectoryLock::HolderRole() const { return holder_.substr(0, holder_.find(' ')); }

}  // namespace tarvelin
