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
#endif

namespace tarvelin {

std::optional<uint64_t> OpenFileLength(std::FILE* file) {
#ifndef _WIN32
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
#else
    if (_fseeki64(file, 0, SEEK_END) != 0) return std::nullopt;
    const auto position = _ftelli64(file);
    std::rewind(file);
    if (position < 0) return std::nullopt;
    return static_cast<uint64_t>(position);
#endif
}

std::FILE* OpenRegularFileForReading(const std::string& path) {
#ifndef _WIN32
    // Opened without blocking, so a FIFO with no writer does not hang the open, then checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
#else
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    return std::fopen(path.c_str(), "rb");
#endif
}

PathKind KindOfPath(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return PathKind::Missing;
    return std::filesystem::is_regular_file(status) ? PathKind::RegularFile : PathKind::NotRegularFile;
}

bool CanOpenForReading(const std::string& path) {
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return false;
    std::fclose(file);
    return true;
}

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
    if (length && *length > maxLength) {
        std::fclose(file);
        return std::nullopt;
    }
    if (length) text.reserve(static_cast<std::size_t>(*length));
    char buffer[1 << 14];
    bool tooLong = false;
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        if (text.size() + got > maxLength) {
            tooLong = true;  // it grew since it was measured
            break;
        }
        text.append(buffer, got);
    }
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

OwnPathKind OwnPathKindOf(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::exists(status)) return OwnPathKind::Missing;
    if (std::filesystem::is_directory(status)) return OwnPathKind::Folder;
    if (!std::filesystem::is_regular_file(status)) return OwnPathKind::Other;
    const auto names = std::filesystem::hard_link_count(path, error);
    return !error && names == 1 ? OwnPathKind::File : OwnPathKind::Other;
}

OwnFileRead ReadOwnFile(const std::string& path, uint64_t maxLength) {
    OwnFileRead read;
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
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

std::optional<FileStamp> StampFile(const std::string& folder, const std::string& name) {
#ifndef _WIN32
    struct stat info {};
    if (::stat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto nanoseconds = [](const struct timespec& time) {
        return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
    };
    FileStamp stamp;
    stamp.name = name;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    return stamp;
#else
    (void)folder;
    (void)name;
    return std::nullopt;  // no stamps, so nothing is taken from a cache
#endif
}

bool IsSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
#ifndef _WIN32
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#endif
    std::error_code error;
    const auto resolvedA = std::filesystem::weakly_canonical(a, error);
    if (error) return false;
    const auto resolvedB = std::filesystem::weakly_canonical(b, error);
    return !error && resolvedA == resolvedB;
}

int FirstSameFile(const std::vector<std::string>& candidates, const std::vector<std::string>& files) {
#ifndef _WIN32
    std::set<std::pair<dev_t, ino_t>> existing;
    std::set<std::filesystem::path> missing;  // resolved
    const auto resolved = [](const std::string& path) -> std::optional<std::filesystem::path> {
        std::error_code error;
        auto canonical = std::filesystem::weakly_canonical(path, error);
        if (error) return std::nullopt;
        return canonical;
    };
    for (const std::string& file : files) {
        struct stat info {};
        if (file.empty()) continue;
        if (::stat(file.c_str(), &info) == 0) {
            existing.insert({info.st_dev, info.st_ino});
        } else if (auto path = resolved(file)) {
            missing.insert(std::move(*path));
        }
    }
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::string& candidate = candidates[k];
        if (candidate.empty()) continue;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && existing.count({info.st_dev, info.st_ino}))
            return static_cast<int>(k);
        if (missing.empty()) continue;
        if (const auto path = resolved(candidate); path && missing.count(*path)) return static_cast<int>(k);
    }
    return -1;
#else
    for (std::size_t k = 0; k < candidates.size(); ++k)
        for (const std::string& file : files)
            if (IsSameFile(candidates[k], file)) return static_cast<int>(k);
    return -1;
#endif
}

}  // namespace tarvelin
