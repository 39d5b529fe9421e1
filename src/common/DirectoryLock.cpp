#include "common/DirectoryLock.h"

#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tarvelin {

DirectoryLock::~DirectoryLock() { Release(); }

DirectoryLock::Status DirectoryLock::Acquire(const std::string& dir, const std::string& role,
                                             std::chrono::milliseconds wait) {
    Release();
    holder_.clear();
#ifndef _WIN32
    const std::string path = dir + kLockFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Status::Unavailable;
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
    (void)dir, (void)role, (void)wait;
    return Status::Unavailable;
#endif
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
