#include "common/TemporaryFileCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>
#else
#include <windows.h>

#include "common/Paths.h"
#endif

namespace tarvelin {

namespace {

#ifdef _WIN32
using pid_t = DWORD;
pid_t CurrentProcess() { return ::GetCurrentProcessId(); }
constexpr std::size_t kSlotPathBytes = 4096;
#else
pid_t CurrentProcess() { return ::getpid(); }
constexpr std::size_t kSlotPathBytes = PATH_MAX;
#endif

// The temporary files being written now, for the signal handlers to remove. A handler can use only
// what is already in place, so the names sit in fixed buffers, each claimed and released through an
// atomic state.
enum SlotState : int { kSlotFree, kSlotFilling, kSlotHeld, kSlotRemoving };
struct TemporarySlot {
    std::atomic<int> state{kSlotFree};
    pid_t owner = 0;           // a forked child that gets the signal must leave its parent's files alone
    bool folderOwner = false;  // the owner file of a temporary folder: taken after the files
    char path[kSlotPathBytes] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kTemporarySlots = 128;
TemporarySlot temporarySlots[kTemporarySlots];

// Scopes that ask the signals to wait, and the signal that came meanwhile.
std::atomic<int> deferringScopes{0};
volatile std::sig_atomic_t deferredSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

// The owner file of a temporary folder, at path: the folder goes with it when nothing else is left
// there; else the file is put back, naming this process, so that the next start takes the folder for
// one left behind. Only calls that a signal handler may make.
void RemoveFolderWithOwner(char* path, pid_t self) {
#ifdef _WIN32
    constexpr bool kBackslashSeparates = true;
#else
    constexpr bool kBackslashSeparates = false;
#endif
    char* slash = path;
    for (char* c = path; *c; ++c)
        if (*c == '/' || (kBackslashSeparates && *c == '\\')) slash = c;
    if (slash == path) return;
#ifdef _WIN32
    (void)self;
    ::DeleteFileW(WideText(path).c_str());
    *slash = '\0';
    ::RemoveDirectoryW(WideText(path).c_str());
    *slash = '\\';
#else
    ::unlink(path);
    *slash = '\0';
    const int removed = ::rmdir(path);
    *slash = '/';
    if (removed == 0) return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char digits[24];
    int at = sizeof digits;
    digits[--at] = '\n';
    for (long long n = self; at > 0;) {
        digits[--at] = static_cast<char>('0' + n % 10);
        if ((n /= 10) == 0) break;
    }
    [[maybe_unused]] const ssize_t written = ::write(fd, digits + at, sizeof digits - static_cast<std::size_t>(at));
    ::close(fd);
#endif
}

void RemoveTemporaryFiles() {
    const pid_t self = CurrentProcess();
    // The files first, so that the folders that held them are empty when their owners' turn comes.
    for (const bool owners : {false, true}) {
        for (auto& slot : temporarySlots) {
            if (slot.folderOwner != owners) continue;
            int expected = kSlotHeld;
            if (!slot.state.compare_exchange_strong(expected, kSlotRemoving)) continue;
            if (slot.owner != self) continue;
            if (owners) {
                RemoveFolderWithOwner(slot.path, self);
                continue;
            }
#ifdef _WIN32
            // Opened with FILE_SHARE_DELETE: the file goes once the writer's handle closes with the process.
            ::DeleteFileW(WideText(slot.path).c_str());
#else
            ::unlink(slot.path);
#endif
        }
    }
}

#ifdef _WIN32

// Ctrl+C, Ctrl+Break and the console window's closing come on a thread of their own, which removes
// the temporary files; the process then ends as it would have without this. While signals wait, the
// event is kept, and acted on when the last such scope ends.
constexpr int kExitedByControlC = static_cast<int>(0xC000013A);  // STATUS_CONTROL_C_EXIT

void RemoveTemporaryFilesAndExit(int event) {
    (void)event;
    RemoveTemporaryFiles();
    ::ExitProcess(static_cast<UINT>(kExitedByControlC));
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    if (deferringScopes.load() > 0) {
        deferredSignal = static_cast<int>(event) + 1;
        return TRUE;
    }
    RemoveTemporaryFilesAndExit(static_cast<int>(event));
    return TRUE;
}

#endif

#ifndef _WIN32

void RemoveTemporaryFilesAndReraise(int signal) {
    if (deferringScopes.load() > 0) {
        deferredSignal = signal;
        return;
    }
    RemoveTemporaryFiles();
    // Ended by the signal itself, so that whoever waits for the process sees which one it was. The
    // signal is blocked while this runs and arrives once the handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

#endif

}  // namespace

int RegisterTemporaryFile(const std::string& path, bool folderOwner) {
    std::error_code error;
#ifdef _WIN32
    const std::string absolute = TextOf(std::filesystem::absolute(PathOf(path), error));
#else
    const std::string absolute = std::filesystem::absolute(path, error).string();
#endif
    const std::string& name = error ? path : absolute;
    if (name.size() >= sizeof(TemporarySlot::path)) return -1;
    for (int i = 0; i < kTemporarySlots; ++i) {
        auto& slot = temporarySlots[i];
        int expected = kSlotFree;
        if (!slot.state.compare_exchange_strong(expected, kSlotFilling)) continue;
        std::memcpy(slot.path, name.c_str(), name.size() + 1);
        slot.owner = CurrentProcess();
        slot.folderOwner = folderOwner;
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
#else
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#endif
}

TemporaryFileGuard::TemporaryFileGuard(const std::string& path, Kind kind) {
    registration_ = RegisterTemporaryFile(path, kind == Kind::FolderOwner);
}

TemporaryFileGuard::~TemporaryFileGuard() { ReleaseTemporaryFile(registration_); }

SignalsDeferred::SignalsDeferred() { ++deferringScopes; }

SignalsDeferred::~SignalsDeferred() {
    if (--deferringScopes == 0 && deferredSignal != 0) {
        const int signal = deferredSignal;
        deferredSignal = 0;
#ifndef _WIN32
        RemoveTemporaryFilesAndReraise(signal);
#else
        RemoveTemporaryFilesAndExit(signal);
#endif
    }
}

}  // namespace tarvelin
