#include "common/ReplacingFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvelin {

namespace {

// The file that path names, following symbolic links, so that replacing it keeps the link.
std::string Destination(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

bool IsSpecialFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) return false;  // missing: a new regular file will be made
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

}  // namespace

ReplacingFile::ReplacingFile(std::string targetPath) : target_(std::move(targetPath)) {}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Open() {
    if (file_) return true;
    failed_ = false;
    length_ = 0;
    destination_ = Destination(target_);
    if (IsSpecialFile(destination_)) {
        temp_.clear();
        file_ = std::fopen(destination_.c_str(), "wb");
        return file_ != nullptr;
    }
#ifndef _WIN32
    // The new file takes the old one's permissions, or the usual ones for a new file.
    std::string pattern = destination_ + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    struct stat old {};
    if (::stat(destination_.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    temp_ = pattern;
#else
    temp_ = destination_ + ".new";
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) return false;
#endif
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool ReplacingFile::Write(const void* data, std::size_t length) {
    if (!file_ || failed_) return false;
    if (length == 0) return true;
    if (std::fwrite(data, 1, length, file_) != length) {
        failed_ = true;
        return false;
    }
    length_ += length;
    return true;
}

bool ReplacingFile::Commit() {
    if (!file_) return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
#ifndef _WIN32
    if (ok && !temp_.empty() && ::fsync(::fileno(file_)) != 0) ok = false;
#endif
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    if (temp_.empty()) return ok;
    if (ok) {
        std::error_code error;
        std::filesystem::rename(temp_, destination_, error);
        ok = !error;
    }
    if (!ok) std::remove(temp_.c_str());
    temp_.clear();
    return ok;
}

void ReplacingFile::Abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

bool ReplaceFileWith(const std::string& path, std::string_view text) {
    ReplacingFile file(path);
    if (!file.Open()) return false;
    file.Write(text);
    return file.Commit();
}

}  // namespace tarvelin
