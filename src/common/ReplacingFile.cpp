#include "common/ReplacingFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "common/FileProbe.h"
#include "common/Paths.h"
#endif

#include "common/TemporaryFileCleanup.h"
#include "common/Texts.h"
#include "common/Utf8.h"

namespace tarvelin {

namespace {

#ifdef _WIN32
using pid_t = DWORD;
#endif

// Only a little of the target's name goes into the temporary one, so that a target whose name is as
// long as names may be can still be written; the hash keeps targets sharing that part apart.
constexpr std::size_t kKeptNameBytes = 24;

std::string TemporaryStem(std::string_view name) {
    const std::size_t keep = Utf8CutLength(name, kKeptNameBytes);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) of "." + text + ... in a Release build.
    std::string stem = ".";
    stem += name.substr(0, keep);
    stem += '.';
    stem += HexDigits(Fnv1a64(name), 16);
    stem += ".tmp-";
    return stem;
}

// The pid in the rest of a temporary name, "PID-N", or 0 when it is not of that form.
pid_t MakerPid(std::string_view rest) {
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == rest.size()) return 0;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return 0;
    return static_cast<pid_t>(std::atol(std::string(rest.substr(0, dash)).c_str()));
}

// The pid in a temporary name of any target, "." NAME "." HASH ".tmp-" PID "-" N, or 0.
pid_t AnyMakerPid(std::string_view name) {
    constexpr std::string_view kMark = ".tmp-";
    constexpr std::size_t kHashDigits = 16;
    const auto mark = name.rfind(kMark);
    if (name.empty() || name.front() != '.' || mark == std::string_view::npos || mark < kHashDigits + 2 ||
        name[mark - kHashDigits - 1] != '.')
        return 0;
    const std::string_view hash = name.substr(mark - kHashDigits, kHashDigits);
    if (hash.find_first_not_of(kLowerHexDigits) != std::string_view::npos) return 0;
    return MakerPid(name.substr(mark + kMark.size()));
}

#ifndef _WIN32
// Linux's own limit: a longer chain of links is taken for a loop.
constexpr int kMaxLinkDepth = 40;

// Follows the symbolic links from path to the file they end at, which need not exist yet, so that
// the link stays and that file is the one written. False for a loop.
bool FollowLinks(const std::string& path, std::string& destination) {
    destination = path;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(destination.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(destination.c_str(), link, sizeof(link));
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(link)) return false;
        const std::string linked(link, static_cast<std::size_t>(length));
        if (linked.front() == '/') {
            destination = linked;
        } else {
            // Relative to the link's own folder, as the system reads it.
            const auto slash = destination.rfind('/');
            destination = (slash == std::string::npos ? std::string() : destination.substr(0, slash + 1)) + linked;
        }
    }
    return false;
}

// Removes the temporary files for this target (any target, for an empty stem) that a process killed
// outright left in folder. Those of processes still running are being written.
void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& stem) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(stem)) continue;
        const pid_t maker = stem.empty() ? AnyMakerPid(name) : MakerPid(name.substr(stem.size()));
        if (maker <= 0 || ::kill(maker, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode)) ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// Opens a device or a pipe for writing in place. A pipe that nobody reads would block the open for
// as long as nobody comes, so that is a failure instead.
std::FILE* OpenInPlace(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The writes themselves wait for the reader, as they would on any pipe.
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

#else

bool FollowLinks(const std::string& path, std::string& destination) {
    std::error_code error;
    destination = path;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(PathOf(path), error))) return true;
    const auto resolved = std::filesystem::weakly_canonical(PathOf(path), error);
    if (!error) destination = TextOf(resolved);
    return true;
}

// Removes the temporary files for this target (any target, for an empty stem) that a process killed
// outright left in folder (with its separator, or empty). Those of processes still running are
// being written.
void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& stem) {
    WIN32_FIND_DATAW found{};
    const HANDLE listing = ::FindFirstFileW(WideText(folder + stem + "*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = Utf8Text(found.cFileName);
        if (!name.starts_with(stem) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const pid_t maker = stem.empty() ? AnyMakerPid(name) : MakerPid(std::string_view(name).substr(stem.size()));
        if (maker == 0) continue;
        const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, maker);
        if (process) {
            const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
            ::CloseHandle(process);
            if (running) continue;
        } else if (::GetLastError() != ERROR_INVALID_PARAMETER) {
            continue;  // it runs, as another user
        }
        ::DeleteFileW(WideText(folder + name).c_str());
    } while (::FindNextFileW(listing, &found));
    ::FindClose(listing);
}

// A handle of a new file, shared for removal so that Ctrl+C's handler can remove it while it is open,
// turned into a FILE*.
std::FILE* CreateWindowsFile(const std::string& path, DWORD& error) {
    const HANDLE handle = ::CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return nullptr;
    }
    std::FILE* file = FileOfHandle(handle, true);
    error = file ? 0 : ERROR_INVALID_HANDLE;
    return file;
}

// A device (NUL, CON) or a pipe, written in place.
std::FILE* OpenInPlace(const std::string& path) {
    const HANDLE handle = ::CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return FileOfHandle(handle, true);
}

// What kind of thing the target is now.
enum class TargetKind { Missing, DiskFile, ReadOnlyFile, Other };

TargetKind KindOf(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(WideText(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A device name has no attributes of a file, but opens.
        const HANDLE handle = ::CreateFileW(WideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return TargetKind::Missing;
        const DWORD type = ::GetFileType(handle);
        ::CloseHandle(handle);
        return type == FILE_TYPE_DISK ? TargetKind::Missing : TargetKind::Other;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TargetKind::Other;
    const HANDLE handle =
        ::CreateFileW(WideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        const DWORD type = ::GetFileType(handle);
        ::CloseHandle(handle);
        if (type != FILE_TYPE_DISK) return TargetKind::Other;
    }
    return (attributes & FILE_ATTRIBUTE_READONLY) ? TargetKind::ReadOnlyFile : TargetKind::DiskFile;
}

// Puts the new file in the target's place, writing through to the disk. Another program that holds
// the target open without sharing its removal (a scanner, an editor) makes it fail for a while:
// it is tried a few times before the save counts as failed.
bool MoveIntoPlace(const std::string& from, const std::string& to) {
    const std::wstring source = WideText(from), target = WideText(to);
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if (attempt >= 10 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * (attempt + 1)));
    }
}

#endif

}  // namespace

ReplacingFile::ReplacingFile(std::string targetPath, LinkWay links) : target_(std::move(targetPath)), links_(links) {}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::FailedWith(int errorNumber) {
    if (errorNumber_ == 0) errorNumber_ = errorNumber != 0 ? errorNumber : EIO;
    return false;
}

bool ReplacingFile::Open() {
    if (file_) return true;
    failed_ = false;
    errorNumber_ = 0;
    length_ = 0;
    temp_.clear();
    if (links_ == LinkWay::Replace) {
        destination_ = target_;
    } else if (!FollowLinks(target_, destination_)) {
        return FailedWith(ELOOP);
    }
    if (!OpenForDestination()) return false;
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return true;
}

#ifndef _WIN32

bool ReplacingFile::OpenForDestination() {
    struct stat old {};
    bool replacing =
        (links_ == LinkWay::Replace ? ::lstat(destination_.c_str(), &old) : ::stat(destination_.c_str(), &old)) == 0;
    // What is not a regular file is taken for a new one: the rename puts the file in its place.
    if (links_ == LinkWay::Replace && replacing && !S_ISREG(old.st_mode)) replacing = false;
    if (replacing && !S_ISREG(old.st_mode)) {
        file_ = OpenInPlace(destination_);
        return file_ ? true : FailedWith(errno);
    }
    // A file that may not be written stays as it is, as it would for a plain write.
    if (replacing && ::access(destination_.c_str(), W_OK) != 0) return FailedWith(errno);
    // The new file takes the old one's permissions; a new one gets the usual ones through the umask,
    // which is never changed here (other threads may be creating files meanwhile).
    const mode_t mode = replacing ? (old.st_mode & 07777) : 0666;
    const auto slash = destination_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : destination_.substr(0, slash + 1);
    const std::string stem = TemporaryStem(std::string_view(destination_).substr(folder.size()));
    RemoveStaleTemporaryFiles(folder, stem);
    const std::string prefix = folder + stem + std::to_string(::getpid()) + "-";
    int fd = -1;
    std::string name;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = prefix + std::to_string(attempt);
        // Known to the handlers before it exists, so that no moment leaves it unknown.
        registration_ = RegisterTemporaryFile(name);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) break;
        const int error = errno;
        ReleaseTemporaryFile(registration_);
        if (error != EEXIST) return FailedWith(error);
    }
    if (fd < 0) return FailedWith(EEXIST);
    if (replacing) ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        FailedWith(errno);
        ::close(fd);
        ::unlink(name.c_str());
        ReleaseTemporaryFile(registration_);
        return false;
    }
    temp_ = name;
    return true;
}

#else

bool ReplacingFile::OpenForDestination() {
    const TargetKind kind = KindOf(destination_);
    if (kind == TargetKind::Other && links_ == LinkWay::Follow) {
        file_ = OpenInPlace(destination_);
        return file_ ? true : FailedWith(ErrnoOfWindowsError(::GetLastError()));
    }
    // A read-only file stays as it is, as it would for a plain write.
    if (kind == TargetKind::ReadOnlyFile) return FailedWith(EACCES);
    const auto separator = destination_.find_last_of("\\/:");
    const std::string folder = separator == std::string::npos ? std::string() : destination_.substr(0, separator + 1);
    const std::string stem = TemporaryStem(std::string_view(destination_).substr(folder.size()));
    RemoveStaleTemporaryFiles(folder, stem);
    const std::string prefix = folder + stem + std::to_string(::GetCurrentProcessId()) + "-";
    std::string name;
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        name = prefix + std::to_string(attempt);
        registration_ = RegisterTemporaryFile(name);
        DWORD error = 0;
        file_ = CreateWindowsFile(name, error);
        if (file_) break;
        ReleaseTemporaryFile(registration_);
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return FailedWith(ErrnoOfWindowsError(error));
    }
    if (!file_) return FailedWith(EEXIST);
    temp_ = name;
    return true;
}

#endif

bool ReplacingFile::Write(const void* data, std::size_t length) {
    if (!file_ || failed_) return false;
    if (length == 0) return true;
    if (std::fwrite(data, 1, length, file_) != length) {
        failed_ = true;
        return FailedWith(errno);
    }
    length_ += length;
    return true;
}

bool ReplacingFile::Commit() {
    if (!file_) return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
    if (!ok) FailedWith(errno);
#ifndef _WIN32
    if (ok && !temp_.empty() && ::fsync(::fileno(file_)) != 0) ok = FailedWith(errno);
#else
    if (ok && !temp_.empty() && !::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file_)))))
        ok = FailedWith(ErrnoOfWindowsError(::GetLastError()));
#endif
    if (std::fclose(file_) != 0) ok = FailedWith(errno);
    file_ = nullptr;
    if (temp_.empty()) return ok;
#ifndef _WIN32
    if (ok) {
        std::error_code error;
        std::filesystem::rename(temp_, destination_, error);
        if (error) ok = FailedWith(error.value());
    }
    if (!ok) std::remove(temp_.c_str());
#else
    if (ok && !MoveIntoPlace(temp_, destination_)) ok = FailedWith(ErrnoOfWindowsError(::GetLastError()));
    if (!ok) ::DeleteFileW(WideText(temp_).c_str());
#endif
    temp_.clear();
    ReleaseTemporaryFile(registration_);
    return ok;
}

void ReplacingFile::Abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
#ifndef _WIN32
        std::remove(temp_.c_str());
#else
        ::DeleteFileW(WideText(temp_).c_str());
#endif
        temp_.clear();
    }
    ReleaseTemporaryFile(registration_);
}

void RemoveStaleTemporaryFilesIn(const std::string& folder) { RemoveStaleTemporaryFiles(folder, std::string()); }

std::FILE* CreateNewFile(const std::string& path) {
#ifndef _WIN32
    return std::fopen(path.c_str(), "wbx");
#else
    DWORD error = 0;
    std::FILE* file = CreateWindowsFile(path, error);
    if (!file) errno = ErrnoOfWindowsError(error);
    return file;
#endif
}

bool ReplaceFileWith(const std::string& path, std::string_view text, int* errorNumber, LinkWay links) {
    ReplacingFile file(path, links);
    const bool written = file.Open() && (file.Write(text), file.Commit());
    if (errorNumber) *errorNumber = written ? 0 : file.ErrorNumber();
    return written;
}

bool IsDiskFull(int errorNumber) {
#ifdef EDQUOT
    if (errorNumber == EDQUOT) return true;
#endif
    return errorNumber == ENOSPC;
}

}  // namespace tarvelin
