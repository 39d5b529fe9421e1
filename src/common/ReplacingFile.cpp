#include "common/ReplacingFile.h"

#include <cerrno>
#include <chrono>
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
    struct stat old {};
    const bool replacing = ::stat(destination_.c_str(), &old) == 0;
    // A file that may not be written stays as it is, as it would for a plain write.
    if (replacing && ::access(destination_.c_str(), W_OK) != 0) return false;
    // The new file takes the old one's permissions; a new one gets the usual ones through the umask,
    // which is never changed here (other threads may be creating files meanwhile).
    const mode_t mode = replacing ? (old.st_mode & 07777) : 0666;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string prefix = destination_ + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(stamp);
    int fd = -1;
    std::string name;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = prefix + "-" + std::to_string(attempt);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    if (replacing) ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(name.c_str());
        return false;
    }
    temp_ = name;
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
