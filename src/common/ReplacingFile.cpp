#include "common/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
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

#include <atomic>
#include <cstring>
#endif

#include "common/Texts.h"
#include "common/Utf8.h"

namespace tarvelin {

namespace {

#ifndef _WIN32

// The temporary files being written now, for the signal handlers to remove. A handler can use only
// what is already in place, so the names sit in fixed buffers, each claimed and released through an
// atomic state.
enum SlotState : int { kSlotFree, kSlotFilling, kSlotHeld, kSlotRemoving };
struct TemporarySlot {
    std::atomic<int> state{kSlotFree};
    pid_t owner = 0;      // a forked child that gets the signal must leave its parent's files alone
    bool folder = false;  // removed once empty, after the files
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kTemporarySlots = 128;
TemporarySlot temporarySlots[kTemporarySlots];

// The slot now holding path, or -1 when none is free (the next Open of the target still removes the
// file if it is left behind).
int RegisterTemporaryFile(const std::string& path, bool folder = false) {
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    const std::string& name = error ? path : absolute;
    if (name.size() >= sizeof(TemporarySlot::path)) return -1;
    for (int i = 0; i < kTemporarySlots; ++i) {
        auto& slot = temporarySlots[i];
        int expected = kSlotFree;
        if (!slot.state.compare_exchange_strong(expected, kSlotFilling)) continue;
        std::memcpy(slot.path, name.c_str(), name.size() + 1);
        slot.owner = ::getpid();
        slot.folder = folder;
        slot.state.store(kSlotHeld, std::memory_order_release);
        return i;
    }
    return -1;
}

void ReleaseTemporaryFile(int& registration) {
    if (registration < 0) return;
    // A handler that has claimed the slot is ending the process, and keeps it.
    int expected = kSlotHeld;
    temporarySlots[registration].state.compare_exchange_strong(expected, kSlotFree);
    registration = -1;
}

// Scopes that ask the signals to wait, and the signal that came meanwhile.
std::atomic<int> deferringScopes{0};
volatile std::sig_atomic_t deferredSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void RemoveTemporaryFilesAndReraise(int signal) {
    if (deferringScopes.load() > 0) {
        deferredSignal = signal;
        return;
    }
    const pid_t self = ::getpid();
    // The files first, so that the folders that held them are empty when their turn comes.
    for (const bool folders : {false, true}) {
        for (auto& slot : temporarySlots) {
            if (slot.folder != folders) continue;
            int expected = kSlotHeld;
            if (!slot.state.compare_exchange_strong(expected, kSlotRemoving)) continue;
            if (slot.owner != self) continue;
            if (folders)
                ::rmdir(slot.path);
            else
                ::unlink(slot.path);
        }
    }
    // Ended by the signal itself, so that whoever waits for the process sees which one it was. The
    // signal is blocked while this runs and arrives once the handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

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

// Only a little of the target's name goes into the temporary one, so that a target whose name is as
// long as names may be can still be written; the hash keeps targets sharing that part apart.
constexpr std::size_t kKeptNameBytes = 24;

std::string TemporaryStem(std::string_view name) {
    const std::size_t keep = Utf8CutLength(name, kKeptNameBytes);
    return "." + std::string(name.substr(0, keep)) + "." + HexDigits(Fnv1a64(name), 16) + ".tmp-";
}

// The pid in the rest of a temporary name, "PID-N", or 0 when it is not of that form.
pid_t MakerPid(std::string_view rest) {
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == rest.size()) return 0;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return 0;
    return static_cast<pid_t>(std::atol(std::string(rest.substr(0, dash)).c_str()));
}

// Removes the temporary files for this target that a process killed outright left in folder. Those of
// processes still running are being written.
void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& stem) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(stem)) continue;
        const pid_t maker = MakerPid(name.substr(stem.size()));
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
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return true;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    if (!error) destination = resolved.string();
    return true;
}

#endif

}  // namespace

ReplacingFile::ReplacingFile(std::string targetPath) : target_(std::move(targetPath)) {}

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
    if (!FollowLinks(target_, destination_)) return FailedWith(ELOOP);
#ifndef _WIN32
    struct stat old {};
    const bool replacing = ::stat(destination_.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        file_ = OpenInPlace(destination_);
        if (!file_) return FailedWith(errno);
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
        return true;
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
#else
    temp_ = destination_ + ".new";
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) return FailedWith(errno);
#endif
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return true;
}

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
#endif
    if (std::fclose(file_) != 0) ok = FailedWith(errno);
    file_ = nullptr;
    if (temp_.empty()) return ok;
    if (ok) {
        std::error_code error;
        std::filesystem::rename(temp_, destination_, error);
        if (error) ok = FailedWith(error.value());
    }
    if (!ok) std::remove(temp_.c_str());
    temp_.clear();
#ifndef _WIN32
    ReleaseTemporaryFile(registration_);
#endif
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
#ifndef _WIN32
    ReleaseTemporaryFile(registration_);
#endif
}

void InstallTemporaryFileCleanup() {
#ifndef _WIN32
    // Past a file size limit (ulimit -f) a write then fails as on a full disk, and is reported so,
    // instead of the process ending on the spot with its temporary file left behind.
    struct sigaction sizeLimit {};
    if (::sigaction(SIGXFSZ, nullptr, &sizeLimit) == 0 && !(sizeLimit.sa_flags & SA_SIGINFO) &&
        sizeLimit.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : kCleanupSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0) continue;
        // Ignored (nohup) or handled by someone else: theirs to decide.
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryFilesAndReraise;
        sigemptyset(&action.sa_mask);
        for (const int other : kCleanupSignals) sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

TemporaryFileGuard::TemporaryFileGuard(const std::string& path, Kind kind) {
#ifndef _WIN32
    registration_ = RegisterTemporaryFile(path, kind == Kind::Folder);
#else
    (void)path, (void)kind;
#endif
}

TemporaryFileGuard::~TemporaryFileGuard() {
#ifndef _WIN32
    ReleaseTemporaryFile(registration_);
#endif
}

SignalsDeferred::SignalsDeferred() {
#ifndef _WIN32
    ++deferringScopes;
#endif
}

SignalsDeferred::~SignalsDeferred() {
#ifndef _WIN32
    if (--deferringScopes == 0 && deferredSignal != 0) {
        const int signal = deferredSignal;
        deferredSignal = 0;
        RemoveTemporaryFilesAndReraise(signal);
    }
#endif
}

bool ReplaceFileWith(const std::string& path, std::string_view text, int* errorNumber) {
    ReplacingFile file(path);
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
