#include "common/ProcessGroup.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

extern char** environ;
#else
#include <windows.h>

#include <cstdio>

#include "common/Paths.h"
#include "common/Process.h"
#endif

namespace tarvelin {

#ifndef _WIN32

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// How often the group is looked at while it runs: a process of it that is not this one's child ends
// without a word.
constexpr long kPollNanoseconds = 100'000'000;
// Folders within an orphaned folder that are removed; deeper ones stay (an emulator makes none).
constexpr int kMaxFolderDepth = 16;

bool IsIgnored(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_IGN;
}

// Reaps the processes of the group that have ended and are this process's children: the first one,
// whose status is kept, and the orphans of the group, which come to this process as their subreaper
// (a zombie still counts as a member of its group until it is reaped). True once the first is reaped.
bool ReapGroup(pid_t leader, GroupRun& run, bool leaderReaped) {
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(-leader, &status, WNOHANG);
        if (got == leader) {
            run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            leaderReaped = true;
        }
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        // ECHILD: none left to reap, or SIGCHLD was ignored by whoever started this process and the
        // children reaped themselves.
        return leaderReaped || (got < 0 && errno == ECHILD);
    }
}

// Starts arguments in a new process group with mask as its signal mask: the group's id, or 0 with
// failure set.
pid_t SpawnInOwnGroup(const std::vector<std::string>& arguments, const sigset_t& mask, StartFailure& failure) {
    if (arguments.empty()) {
        failure.fault = StartFault::NoCommand;
        return 0;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);  // ignored here, so that a write past ulimit -f fails instead
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t leader = 0;
    const int failed = ::posix_spawn(&leader, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed == 0) return leader;
    failure = {StartFault::SystemError, std::strerror(failed)};
    return 0;
}

// The names in the folder open at fd, but "." and "..".
std::vector<std::string> NamesIn(int fd) {
    std::vector<std::string> names;
    const int listingFd = ::dup(fd);
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing) {
        if (listingFd >= 0) ::close(listingFd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// Removes everything in the folder open at fd, never following a link.
void RemoveContents(int fd, int depth) {
    for (const std::string& name : NamesIn(fd)) {
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(info.st_mode)) {
            ::unlinkat(fd, name.c_str(), 0);
            continue;
        }
        if (depth >= kMaxFolderDepth) continue;
        const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        RemoveContents(sub, depth + 1);
        ::close(sub);
        ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
}

// The process id that the owner file in the folder open at fd holds, or 0.
pid_t OwnerOf(int fd, std::string_view ownerFile) {
    const int file = ::openat(fd, std::string(ownerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return 0;
    struct stat info {};
    char text[24] = {};
    const ssize_t got = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) ? ::read(file, text, sizeof text - 1) : -1;
    ::close(file);
    if (got <= 0) return 0;
    long pid = 0;
    for (ssize_t i = 0; i < got && text[i] != '\n'; ++i) {
        if (text[i] < '0' || text[i] > '9' || pid > 100'000'000) return 0;
        pid = pid * 10 + (text[i] - '0');
    }
    return static_cast<pid_t>(pid);
}

}  // namespace

GroupRun RunInProcessGroupAndWait(const std::vector<std::string>& arguments, std::chrono::milliseconds grace) {
    GroupRun run;
    // Taken here rather than by handlers, from before the start: none can come between the start
    // and the wait. An ignored one (nohup's SIGHUP) stays ignored, for the program too.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    for (const int signal : kEndingSignals)
        if (!IsIgnored(signal)) sigaddset(&waited, signal);
    sigset_t old;
    ::pthread_sigmask(SIG_BLOCK, &waited, &old);

#ifdef __linux__
    int wasSubreaper = 0;
    ::prctl(PR_GET_CHILD_SUBREAPER, &wasSubreaper);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    const pid_t leader = SpawnInOwnGroup(arguments, old, run.failure);
    // Restores what was before once the run is over, whichever way it ends.
    const auto restore = [&] {
#ifdef __linux__
        if (wasSubreaper == 0) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
#endif
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    };
    if (leader == 0) {
        restore();
        return run;
    }
    run.started = true;

    bool leaderReaped = false;
    std::optional<std::chrono::steady_clock::time_point> killAt;
    const timespec poll{0, kPollNanoseconds}, immediately{0, 0};
    for (;;) {
        leaderReaped = ReapGroup(leader, run, leaderReaped);
        if (leaderReaped && !ProcessGroupAlive(leader)) break;
        if (killAt && std::chrono::steady_clock::now() >= *killAt) {
            ::kill(-leader, SIGKILL);
            killAt.reset();
        }
        const int signal = ::sigtimedwait(&waited, nullptr, &poll);
        if (signal <= 0 || signal == SIGCHLD || run.endedBy != 0) continue;
        run.endedBy = signal;
        EndProcessGroup(leader);
        killAt = std::chrono::steady_clock::now() + grace;
    }
    // A second signal that came meanwhile must not end the process before the caller has cleaned up.
    for (int signal; (signal = ::sigtimedwait(&waited, nullptr, &immediately)) > 0;)
        if (signal != SIGCHLD && run.endedBy == 0) run.endedBy = signal;
    restore();
    return run;
}

bool ProcessGroupAlive(long long group) {
    return group > 0 && (::kill(static_cast<pid_t>(-group), 0) == 0 || errno == EPERM);
}

long long StartInProcessGroup(const std::vector<std::string>& arguments, StartFailure& failure) {
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return SpawnInOwnGroup(arguments, mask, failure);
}

bool GroupLeaderEnded(long long group) {
    int status = 0;
    const pid_t got = ::waitpid(static_cast<pid_t>(group), &status, WNOHANG);
    return got == static_cast<pid_t>(group) || (got < 0 && errno == ECHILD);
}

void EndProcessGroup(long long group) {
    if (group <= 0) return;
    ::kill(static_cast<pid_t>(-group), SIGTERM);
    ::kill(static_cast<pid_t>(-group), SIGCONT);  // a stopped process takes SIGTERM only once it goes on
}

void EndBySignal(int signal) {
    // The handler that is installed (the temporary files' cleanup) ends the process by the signal.
    ::raise(signal);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

int WriteOwnerFile(const std::string& folder, std::string_view ownerFile) {
    const std::string path = folder + std::string(ownerFile);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    const std::string text = std::to_string(::getpid()) + "\n";
    int error = 0;
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

void RemoveOrphanedFolders(const std::string& parent, std::string_view prefix, std::string_view ownerFile) {
    const int parentFd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return;
    const uid_t self = ::geteuid();
    for (const std::string& name : NamesIn(parentFd)) {
        if (!name.starts_with(prefix)) continue;
        struct stat named {
        }, opened{};
        if (::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode) ||
            named.st_uid != self)
            continue;
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Still the folder that was looked at, not one put in its place since.
        const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        const pid_t owner = same ? OwnerOf(fd, ownerFile) : 0;
        const bool gone = owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH;
        if (gone) RemoveContents(fd, 0);
        ::close(fd);
        if (gone) ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    }
    ::close(parentFd);
}

#else

GroupRun RunInProcessGroupAndWait(const std::vector<std::string>& arguments, std::chrono::milliseconds) {
    GroupRun run;
    run.failure.fault = arguments.empty() ? StartFault::NoCommand : StartFault::NoProcessGroups;
    return run;
}

// Windows has no process groups: a job object stands for one. Every process that the emulator
// starts joins its job, so the job is alive while any of them runs; the id is the job's handle.
namespace {

HANDLE JobOf(long long group) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(group)); }

}  // namespace

bool ProcessGroupAlive(long long group) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!::QueryInformationJobObject(JobOf(group), JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                     nullptr))
        return false;
    return accounting.ActiveProcesses > 0;
}

long long StartInProcessGroup(const std::vector<std::string>& arguments, StartFailure& failure) {
    if (arguments.empty()) {
        failure.fault = StartFault::NoCommand;
        return 0;
    }
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        failure = {StartFault::WindowsError, {}, ::GetLastError()};
        return 0;
    }
    std::wstring line = WideText(WindowsCommandLine(arguments));
    const std::wstring program = WideText(arguments.front());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Started held, so that it joins the job before it can start another process; the program named,
    // never a shell.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                          &startup, &process)) {
        failure = {StartFault::WindowsError, {}, ::GetLastError()};
        ::CloseHandle(job);
        return 0;
    }
    if (!::AssignProcessToJobObject(job, process.hProcess)) {
        failure = {StartFault::WindowsError, {}, ::GetLastError()};
        ::TerminateProcess(process.hProcess, 1);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(job);
        return 0;
    }
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<long long>(reinterpret_cast<intptr_t>(job));
}

// The job's handle is let go once no process of it is left; the group is not asked about again then.
bool GroupLeaderEnded(long long group) {
    if (ProcessGroupAlive(group)) return false;
    ::CloseHandle(JobOf(group));
    return true;
}

void EndProcessGroup(long long group) {
    ::TerminateJobObject(JobOf(group), 1);
    ::CloseHandle(JobOf(group));
}

void EndBySignal(int signal) {
    std::raise(signal);
    std::_Exit(128 + signal);
}

int WriteOwnerFile(const std::string& folder, std::string_view ownerFile) {
    std::FILE* file = std::fopen((folder + std::string(ownerFile)).c_str(), "wb");
    if (!file) return errno != 0 ? errno : EIO;
    return std::fclose(file) == 0 ? 0 : EIO;
}

void RemoveOrphanedFolders(const std::string&, std::string_view, std::string_view) {}

#endif

}  // namespace tarvelin
