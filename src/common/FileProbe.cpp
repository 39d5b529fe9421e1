/*
 * Answers what a path leads to, how long a file is, what it holds and whether two names mean one
 * file. Most reading goes through OpenRegularFileForReading, which follows links and refuses what
 * is not a regular file; ReadOwnFile and OwnPathKindOf instead judge the name itself, so a link
 * does not pass as a file. ReadAndClose takes over the stream it is given and closes it on every
 * return. The comparisons at the end use FileIdOf and fall back to resolved paths. Nothing is
 * remembered between calls, and an answer describes only the moment it was asked for.
 */
#include "common/FileProbe.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "common/Paths.h"

namespace tarvelin {

// Asks the system about the open file, not about its name, and leaves the stream's position alone.
// Bytes still waiting in a stream's write buffer are not counted.
std::optional<uint64_t> OpenFileLength(std::FILE* file) {
#ifndef _WIN32
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
#else
    LARGE_INTEGER size{};
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !::GetFileSizeEx(handle, &size) || size.QuadPart < 0) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
#endif
}

#ifdef _WIN32
namespace {

// Opens path for reading (or, with access 0, only for its attributes), sharing it with every other
// reader, writer and remover; a folder too when folders is set. INVALID_HANDLE_VALUE when it
// cannot be opened or is not a file on a disk (CON, NUL, a pipe).
HANDLE OpenDiskFile(const std::string& path, DWORD access, bool folders) {
    // Windows opens a folder this way only with FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE file =
        ::CreateFileW(WideText(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, folders ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// 100 ns steps since 1601 as nanoseconds since 1970.
int64_t EpochNanoseconds(int64_t fileTime) { return (fileTime - 116'444'736'000'000'000) * 100; }

}  // namespace

// Takes over the handle: on failure it is closed here, on success fclose on the returned stream
// closes it. A caller must not close it in either case. Binary mode keeps line ends as they are.
std::FILE* FileOfHandle(void* handle, bool writing) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), (writing ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, writing ? "wb" : "rb");
    // The descriptor owns the handle by now, so closing the descriptor closes both.
    if (!file) ::_close(fd);
    return file;
}

// Lets callers treat Windows errors like those of the C library, for instance to get a text from
// strerror. A file that another process has locked counts as EACCES, and a code not listed here as
// EIO.
int ErrnoOfWindowsError(unsigned long error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EIO;
    }
}
#endif

// The caller closes the stream with fclose. The kind is checked on the opened file, so the name
// cannot come to mean another file between check and reading. Null stands for every failure,
// whether the file is missing, refused or of another kind.
std::FILE* OpenRegularFileForReading(const std::string& path) {
#ifndef _WIN32
    // Opened without blocking, so a FIFO with no writer does not hang the open, then checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Needed for folders too, since POSIX lets them be opened with O_RDONLY.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    // fdopen takes over the descriptor only when it succeeds.
    if (!file) ::close(fd);
    return file;
#else
    // Opening never waits on Windows; only a file on a disk that is no folder counts.
    const HANDLE handle = OpenDiskFile(path, GENERIC_READ, false);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        return nullptr;
    }
    return FileOfHandle(handle, false);
#endif
}

// Follows links, so a link to a regular file is a RegularFile and one that leads nowhere is
// Missing. The error argument selects the overload that does not throw; the status alone decides.
PathKind KindOfPath(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(PathOf(path), error);
    if (!std::filesystem::exists(status)) return PathKind::Missing;
    return std::filesystem::is_regular_file(status) ? PathKind::RegularFile : PathKind::NotRegularFile;
}

// Opens the file for real instead of judging by its permissions. A folder gives false even if it
// may be read.
bool CanOpenForReading(const std::string& path) {
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return false;
    std::fclose(file);
    return true;
}

// An empty file gives 0, which differs from no value, the answer for a file that cannot be opened
// or measured.
std::optional<uint64_t> RegularFileLength(const std::string& path) {
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return std::nullopt;
    const auto length = OpenFileLength(file);
    std::fclose(file);
    return length;
}

namespace {

// The rest of an open file, which is closed; nothing when it fails or is longer than maxLength.
std::optional<std::string> ReadAndClose(std::FILE* file, uint64_t maxLength) {
    std::string text;
    const auto length = OpenFileLength(file);
    // Refuses a file that is too long before reading any of it; one of exactly maxLength bytes
    // passes.
    if (length && *length > maxLength) {
        std::fclose(file);
        return std::nullopt;
    }
    if (length) text.reserve(static_cast<std::size_t>(*length));
    char buffer[1 << 14];
    bool tooLong = false;
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        // Checked before appending, so text never exceeds maxLength. With a limit of 10, a file
        // measured at 8 bytes that has since grown to 12 is refused here. This is also the only
        // limit when the length could not be had.
        if (text.size() + got > maxLength) {
            tooLong = true;  // it grew since it was measured
            break;
        }
        text.append(buffer, got);
    }
    // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it must
    // be asked before the stream is closed.
    const bool failed = std::ferror(file) != 0 || tooLong;
    std::fclose(file);
    if (failed) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, uint64_t maxLength) {
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return std::nullopt;
    return ReadAndClose(file, maxLength);
}

// Looks at the entry itself: a symbolic link is Other, even when it leads to a regular file or a
// folder.
OwnPathKind OwnPathKindOf(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(PathOf(path), error);
    if (error || !std::filesystem::exists(status)) return OwnPathKind::Missing;
    if (std::filesystem::is_directory(status)) return OwnPathKind::Folder;
    if (!std::filesystem::is_regular_file(status)) return OwnPathKind::Other;
    // A file with a second name is Other, because a change made through one name shows under the
    // other. A count that cannot be read gives Other as well.
    const auto names = std::filesystem::hard_link_count(PathOf(path), error);
    return !error && names == 1 ? OwnPathKind::File : OwnPathKind::Other;
}

// kind and bytes are to be read together: File without bytes means that the file is there but
// could not be read or is longer than maxLength.
OwnFileRead ReadOwnFile(const std::string& path, uint64_t maxLength) {
    OwnFileRead read;
#ifndef _WIN32
    // O_NOFOLLOW makes the open fail when the last part of the path is a link; links among the
    // folders before it are still followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        // Only ENOENT settles the kind by itself. After other errors, such as the one for a link,
        // the name is examined again without opening it.
        read.kind = error == ENOENT ? OwnPathKind::Missing : OwnPathKindOf(path);
        // A File that cannot be opened (no permission) is read as one that cannot be read.
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        read.kind = OwnPathKind::Other;
        return read;
    }
    // Taken from the open descriptor, so the kind belongs to the very file whose bytes are read
    // below.
    read.kind = S_ISDIR(info.st_mode)                         ? OwnPathKind::Folder
                : S_ISREG(info.st_mode) && info.st_nlink == 1 ? OwnPathKind::File
                                                              : OwnPathKind::Other;
    if (read.kind != OwnPathKind::File) {
        ::close(fd);
        return read;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return read;
    }
    read.bytes = ReadAndClose(file, maxLength);
#else
    read.kind = OwnPathKindOf(path);
    if (read.kind == OwnPathKind::File) read.bytes = ReadWholeFile(path, maxLength);
#endif
    return read;
}

// folder and name are simply joined, so folder must end with its separator. Links are followed,
// and what is not a regular file gets no stamp.
std::optional<FileStamp> StampFile(const std::string& folder, const std::string& name) {
#ifndef _WIN32
    struct stat info {};
    if (::stat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto nanoseconds = [](const struct timespec& time) {
        // Widened before multiplying, so a 32-bit time_t does not overflow: 2 s and 5 ns give
        // 2000000005.
        return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
    };
    FileStamp stamp;
    stamp.name = name;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    // Setting a file's modification time by hand still moves this one, so it shows changes that
    // modifiedNs and size can miss.
    stamp.changedNs = nanoseconds(info.st_ctim);
    return stamp;
#else
    const HANDLE file = OpenDiskFile(folder + name, FILE_READ_ATTRIBUTES, false);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    // The first structure has no change time, hence the second query.
    FILE_BASIC_INFO times{};
    const bool got = ::GetFileInformationByHandle(file, &info) &&
                     ::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times);
    ::CloseHandle(file);
    if (!got || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    FileStamp stamp;
    stamp.name = name;
    stamp.device = info.dwVolumeSerialNumber;
    // The high half is widened before the shift, which would otherwise exceed its 32 bits: high 1
    // and low 2 give 0x100000002.
    stamp.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    stamp.modifiedNs = EpochNanoseconds(times.LastWriteTime.QuadPart);
    stamp.changedNs = EpochNanoseconds(times.ChangeTime.QuadPart);
    return stamp;
#endif
}

// POSIX is asked for the permission; on Windows a file is actually created. dir must end with its
// separator there, as the probe's name is appended to it.
bool CanCreateFilesIn(const std::string& dir) {
#ifndef _WIN32
    return ::access(dir.c_str(), W_OK) == 0;
#else
    const std::string probe = dir + ".tarvelin-" + std::to_string(::GetCurrentProcessId()) + ".probe";
    // CREATE_NEW fails rather than open a file that exists, and FILE_FLAG_DELETE_ON_CLOSE removes
    // the probe when its handle is closed.
    const HANDLE file = ::CreateFileW(WideText(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
#endif
}

// Follows links and accepts folders. Hard links to one file give equal ids.
std::optional<FileId> FileIdOf(const std::string& path) {
#ifndef _WIN32
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
#else
    const HANDLE file = OpenDiskFile(path, FILE_READ_ATTRIBUTES, true);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool got = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    if (!got) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
#endif
}

namespace {

// The path resolved as far as it exists, for a file that does not exist yet.
std::optional<std::filesystem::path> Resolved(const std::string& path) {
    std::error_code error;
    // Links in the existing part are followed and the rest is appended: if /a/link leads to /b,
    // /a/link/new.gba becomes /b/new.gba.
    auto canonical = std::filesystem::weakly_canonical(PathOf(path), error);
    if (error) return std::nullopt;
    return canonical;
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
    // An empty path names no file, so two empty ones are not the same either.
    if (a.empty() || b.empty()) return false;
    const auto first = FileIdOf(a), second = FileIdOf(b);
    // Ids decide when both can be had, which also catches links and hard links. Otherwise the
    // resolved paths are compared, so two spellings of a file not yet made still match.
    if (first && second) return *first == *second;
    const auto resolvedA = Resolved(a);
    if (!resolvedA) return false;
    const auto resolvedB = Resolved(b);
    return resolvedB && *resolvedA == *resolvedB;
}

// Gives the index of the first candidate that is also among files, or -1. It matches as IsSameFile
// does, but looks up each of files only once and keeps the results in two sets.
int FirstSameFile(const std::vector<std::string>& candidates, const std::vector<std::string>& files) {
    std::set<FileId> existing;
    std::set<std::filesystem::path> missing;  // resolved
    for (const std::string& file : files) {
        if (file.empty()) continue;
        if (const auto id = FileIdOf(file)) {
            existing.insert(*id);
        } else if (auto path = Resolved(file)) {
            missing.insert(std::move(*path));
        }
    }
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::string& candidate = candidates[k];
        // Skipped entries still count in the index: with candidates "", x and y, a match on y
        // gives 2.
        if (candidate.empty()) continue;
        if (const auto id = FileIdOf(candidate); id && existing.count(*id)) return static_cast<int>(k);
        // Resolving a path costs further system calls, which are spared when there is nothing to
        // compare it with.
        if (missing.empty()) continue;
        if (const auto path = Resolved(candidate); path && missing.count(*path)) return static_cast<int>(k);
    }
    return -1;
}

}  // namespace tarvelin
