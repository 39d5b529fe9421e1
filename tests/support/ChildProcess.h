// Runs part of a test in a forked child, so that what it sets up there (a file-size limit, another
// user, a deliberate death) stays out of the test process. The child reports back through a pipe;
// it must not use the test framework's assertions.
#pragma once

#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>

namespace tarvelin::testing {

struct ChildResult {
    bool exited = false;  // ended by _exit rather than by a signal
    int exitCode = -1;
    int signal = 0;      // the signal that ended it, when it did not exit
    std::string report;  // what the child wrote before it ended
};

// A running child whose report can be read a byte at a time while it runs.
class Child {
public:
    // body gets the write end of the report pipe.
    explicit Child(const std::function<void(int)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // The child never returns into the test framework, whatever the body does.
            ::close(fds[0]);
            try {
                body(fds[1]);
            } catch (...) {
                ::_exit(125);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            return;
        }
        fd_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0 && fd_ >= 0; }
    // The next byte of the report, or -1 once the child has closed it.
    int ReadByte() {
        unsigned char c;
        for (;;) {
            const ssize_t got = ::read(fd_, &c, 1);
            if (got == 1) return c;
            if (got < 0 && errno == EINTR) continue;
            return -1;
        }
    }
    void Kill() { ::kill(pid_, SIGKILL); }
    // Reads the rest of the report and waits for the child to end.
    ChildResult Wait() {
        ChildResult result;
        for (int c; (c = ReadByte()) >= 0;) result.report.push_back(static_cast<char>(c));
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        result.exited = WIFEXITED(status);
        result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return result;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

// Writes all of text to fd.
inline void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

// Runs body in a child and returns how it ended and what it returned as its report.
inline ChildResult RunInChild(const std::function<std::string()>& body) {
    Child child([&](int fd) { WriteAll(fd, body()); });
    if (!child.Started()) return {};
    return child.Wait();
}

// In a child: goes on as a user for whom the permissions hold. Root opens and writes whatever the
// permissions say, so as root the child becomes the unprivileged user "nobody"; anyone else already
// is such a user. False when the privileges could not be dropped.
inline bool BecomeUnprivileged() {
    if (::geteuid() != 0) return true;
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    return ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

// AddressSanitizer keeps freed blocks in quarantine and shadows every byte: a job that allocates and
// frees as it streams holds several times its live memory there. Bounds meant for the program's
// own memory are widened by this much in such a build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long kSanitizerMemoryFactor = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr long kSanitizerMemoryFactor = 8;
#else
inline constexpr long kSanitizerMemoryFactor = 1;
#endif
#else
inline constexpr long kSanitizerMemoryFactor = 1;
#endif

// Peak resident memory, in bytes, that body adds to a fresh child process; -1 when the child died.
inline long ExtraPeakMemory(const std::function<void()>& body) {
    const auto child = RunInChild([&] {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        body();
        getrusage(RUSAGE_SELF, &after);
        return std::to_string((after.ru_maxrss - before.ru_maxrss) * 1024);
    });
    if (!child.exited || child.exitCode != 0 || child.report.empty()) return -1;
    return std::stol(child.report);
}

}  // namespace tarvelin::testing
