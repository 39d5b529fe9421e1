#include "common/DirectoryLock.h"

#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#else
#include <windows.h>

#include <cstring>

#include "common/FileProbe.h"
#include "common/Paths.h"
#endif

namespace tarvelin {

#ifndef _WIN32

namespace {

// Opens the lock file in dir, creating it; -1, with problem set, when it is not one that can be used.
// The file is written (the holder's note) and truncated, so it must be a file of its own: not a link
// that leads elsewhere, not a second name of another file, not a device or a pipe. notWritable is set
// when the fault is the directory's: no file at all can be written there.
int OpenLockFile(const std::string& dir, LockProblem& problem, bool& notWritable) {
    const std::string path = dir + kLockFileName;
    problem.path = path;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        const bool denied = error == EACCES || error == EPERM || error == EROFS;
        if (denied && ::access(dir.empty() ? "." : dir.c_str(), W_OK) != 0) {
            notWritable = true;
            problem.fault = LockFileFault::CannotOpen;
            problem.systemError = std::strerror(errno == 0 ? error : errno);
        } else if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            problem.fault = LockFileFault::SymbolicLink;
        } else if (error == EISDIR) {
            problem.fault = LockFileFault::Directory;
        } else {
            problem.fault = LockFileFault::CannotOpen;
            problem.systemError = std::strerror(error);
        }
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem.fault = LockFileFault::NotRegularFile;
    } else if (info.st_nlink > 1) {
        problem.fault = LockFileFault::HardLink;
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

#else

namespace {

// Windows' byte-range lock is mandatory: the first byte is the lock, and the holder's note lies after
// it, where the waiting side can still read it.
constexpr DWORD kNoteOffset = 1;

HANDLE OpenLockFile(const std::string& path, LockProblem& problem) {
    problem.path = path;
    const HANDLE file =
        ::CreateFileW(WideText(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(WideText(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            problem.fault = LockFileFault::Directory;
        } else {
            problem.fault = LockFileFault::CannotOpen;
            problem.systemError = std::strerror(ErrnoOfWindowsError(error));
        }
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        problem.fault = LockFileFault::NotRegularFile;
    } else if (info.nNumberOfLinks > 1) {
        problem.fault = LockFileFault::HardLink;
    } else {
        return file;
    }
    ::CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

bool LockFirstByte(HANDLE file) {
    OVERLAPPED at{};
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

std::string ReadNote(HANDLE file) {
    char text[128] = {};
    OVERLAPPED at{};
    at.Offset = kNoteOffset;
    DWORD got = 0;
    if (!::ReadFile(file, text, sizeof text - 1, &got, &at)) got = 0;
    std::string note(text, got);
    while (!note.empty() && (note.back() == '\n' || note.back() == '\0')) note.pop_back();
    return note;
}

// Cuts the file to its first byte (the lock's), which holds a zero, and writes the note after it;
// an empty note leaves the file empty.
bool WriteNote(HANDLE file, const std::string& note) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(file)) return false;
    if (note.empty()) return true;
    const std::string bytes = std::string(1, '\0') + note;
    DWORD written = 0;
    OVERLAPPED at{};
    return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at) && written == bytes.size();
}

}  // namespace

#endif

DirectoryLock::~DirectoryLock() { Release(); }

DirectoryLock::Status DirectoryLock::Acquire(const std::string& dir, const std::string& role,
                                             std::chrono::milliseconds wait) {
    Release();
    holder_.clear();
    problem_ = {};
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
    const HANDLE file = OpenLockFile(dir + kLockFileName, problem_);
    if (file == INVALID_HANDLE_VALUE) return Status::Unavailable;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!LockFirstByte(file)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            holder_ = ReadNote(file);
            ::CloseHandle(file);
            return Status::HeldByOther;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string self = role + " " + std::to_string(::GetCurrentProcessId()) + "\n";
    if (!WriteNote(file, self)) holder_.clear();
    handle_ = file;
    return Status::Acquired;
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
#else
    if (!handle_) return;
    WriteNote(handle_, "");
    ::CloseHandle(handle_);  // closing drops the lock, as does the holder's end
    handle_ = nullptr;
#endif
}

std::string DirectoryLock::HolderRole() const { return holder_.substr(0, holder_.find(' ')); }

}  // namespace tarvelin
