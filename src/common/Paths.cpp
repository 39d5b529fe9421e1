#include "common/Paths.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace tarvelin {

bool EndsWithSeparator(std::string_view path) {
    if (path.empty()) return false;
    const char last = path.back();
#ifdef _WIN32
    return last == '\\' || last == '/' || last == ':';
#else
    return last == '/';
#endif
}

std::string WithTrailingSeparator(std::string path) {
    if (!EndsWithSeparator(path)) path.push_back(kPathSeparator);
    return path;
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

}  // namespace tarvelin
