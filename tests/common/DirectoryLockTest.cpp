// The program directory's lock: one holder at a time, who it is, the wait, and lock files that cannot
// be used.
#include "common/DirectoryLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

TEST(DirectoryLock, OneHolderAtATimeWhoSaysWhoItIs) {
    TempDir dir;
    DirectoryLock window;
    ASSERT_EQ(window.Acquire(dir.Dir(), "window", 0ms), DirectoryLock::Status::Acquired);
    DirectoryLock command;
    // Both objects live in this process, so the lock belongs to the object and not to the process.
    // The 50 ms run out because nothing releases it meanwhile.
    EXPECT_EQ(command.Acquire(dir.Dir(), "command", 50ms), DirectoryLock::Status::HeldByOther);
    // The holder reads as its role, a space and its process id, "window 4711" for example.
    // HolderRole gives only the part before the space.
    EXPECT_EQ(command.Holder(), "window " + std::to_string(::getpid()));
    EXPECT_EQ(command.HolderRole(), "window");
    window.Release();
    // An object that was refused can try again, and no wait is needed once Release has returned.
    EXPECT_EQ(command.Acquire(dir.Dir(), "command", 0ms), DirectoryLock::Status::Acquired);
}

TEST(DirectoryLock, AWaitEndsWhenTheHolderLetsGo) {
    TempDir dir;
    // Held by pointer so that the thread can destroy the lock at a chosen moment; the destructor
    // alone must let go of it.
    auto first = std::make_unique<DirectoryLock>();
    ASSERT_EQ(first->Acquire(dir.Dir(), "command", 0ms), DirectoryLock::Status::Acquired);
    std::thread release([&] {
        // Gives the main thread time to start waiting. If it is slower than that, it finds the
        // lock free and the test still passes.
        std::this_thread::sleep_for(100ms);
        first.reset();  // as a command that ends
    });
    DirectoryLock second;
    // The 30 s are an upper bound for slow machines. This must stay an EXPECT: an ASSERT would
    // return before the join, and destroying a thread that has not been joined ends the program.
    EXPECT_EQ(second.Acquire(dir.Dir(), "command", 30s), DirectoryLock::Status::Acquired);
    release.join();
}

TEST(DirectoryLock, NoLockFileNoLock) {
    TempDir dir;
    DirectoryLock lock;
    // The missing directory is not created for the lock; the failed open is reported with the full
    // path of the lock file.
    EXPECT_EQ(lock.Acquire(dir.Dir() + "missing/", "command", 0ms), DirectoryLock::Status::Unavailable);
    EXPECT_EQ(lock.Problem().fault, LockFileFault::CannotOpen);
    EXPECT_EQ(lock.Problem().path, dir.Dir() + "missing/tarvelw.lock");
    EXPECT_EQ(lock.Problem().systemError, "No such file or directory");
}

// A lock file that is not a file of its own is refused, and whatever it leads to keeps its bytes: the
// holder's note would otherwise be written into it, and the release would empty it.
TEST(DirectoryLock, ALockFileThatIsNotAFileOfItsOwnIsRefused) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Puts the obstacle in the lock file's place, in a directory where notes.txt already
        // exists.
        std::function<void(const TempDir&)> arrange;
        LockFileFault problem;
    };
    const Case cases[] = {
        {"a directory", [](const TempDir& d) { fs::create_directory(d.File("tarvelw.lock")); },
         LockFileFault::Directory},
        {"a link to another file",
         [](const TempDir& d) { fs::create_symlink(d.File("notes.txt"), d.File("tarvelw.lock")); },
         LockFileFault::SymbolicLink},
        {"a link to nothing", [](const TempDir& d) { fs::create_symlink(d.File("gone"), d.File("tarvelw.lock")); },
         LockFileFault::SymbolicLink},
        {"a second name of another file",
         [](const TempDir& d) { fs::create_hard_link(d.File("notes.txt"), d.File("tarvelw.lock")); },
         LockFileFault::HardLink},
        {"a pipe", [](const TempDir& d) { ::mkfifo(d.File("tarvelw.lock").c_str(), 0644); },
         LockFileFault::NotRegularFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Written before arrange runs, because a hard link can only be made to a file that exists.
        testing::WriteBytes(dir.File("notes.txt"), testing::TextBytes("my notes\n"));
        c.arrange(dir);
        DirectoryLock lock;
        // Opening a pipe can block until its other end is opened, so the pipe case also shows that
        // Acquire returns.
        EXPECT_EQ(lock.Acquire(dir.Dir(), "command", 0ms), DirectoryLock::Status::Unavailable);
        // The system error is empty because the refusal comes from what the file is, not from a
        // failed system call.
        EXPECT_EQ(lock.Problem(), (LockProblem{c.problem, dir.File("tarvelw.lock"), ""}));
        // Releasing a lock that was never taken must leave the file alone, so the notes are read
        // only after this call.
        lock.Release();
        EXPECT_EQ(testing::ReadBytes(dir.File("notes.txt")), testing::TextBytes("my notes\n"));
        // Opening a dangling link with permission to create would make the file it points to.
        EXPECT_FALSE(fs::exists(dir.File("gone")));
    }
}

TEST(DirectoryLock, AReadOnlyLockFileOfAnotherUserIsRefused) {
    TempDir dir;
    // The directory is open to everyone, so the refusal can only come from the lock file's own
    // mode.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    testing::WriteBytes(dir.File("tarvelw.lock"), testing::TextBytes("window 1\n"));
    std::filesystem::permissions(dir.File("tarvelw.lock"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::others_read);
    // A child is used because the dropped privileges would otherwise be lost to the tests that
    // follow.
    const auto child = testing::RunInChild([&] {
        // This text matches no expected report, so the test fails instead of passing without
        // having tried the lock.
        if (!testing::BecomeUnprivileged()) return std::string("cannot drop privileges");
        DirectoryLock lock;
        const auto status = lock.Acquire(dir.Dir(), "command", 0ms);
        const bool cannotOpen = lock.Problem().fault == LockFileFault::CannotOpen;
        return std::string(status == DirectoryLock::Status::Unavailable ? "unavailable " : "taken ") +
               (cannotOpen ? "cannot open " : "other ") + lock.Problem().path + ": " + lock.Problem().systemError;
    });
    EXPECT_EQ(child.report, "unavailable cannot open " + dir.File("tarvelw.lock") + ": Permission denied");
    // The earlier holder's note is still there: a refused Acquire writes nothing.
    EXPECT_EQ(testing::ReadBytes(dir.File("tarvelw.lock")), testing::TextBytes("window 1\n"));
}

TEST(DirectoryLock, ADirectoryThatCannotBeWrittenIsSaidSo) {
    // The directory's fault, not the lock file's: with it there or not, no file can be made there.
    for (const bool lockFileThere : {false, true}) {
        SCOPED_TRACE(lockFileThere ? "with a lock file" : "without a lock file");
        TempDir top;
        // The child must be able to pass through the upper directory to reach the read-only one
        // inside it.
        std::filesystem::permissions(top.Path(), std::filesystem::perms::all);
        const std::string dir = top.Dir() + "readonly/";
        std::filesystem::create_directory(dir);
        // Written before the mode changes, since afterwards a test run without root rights could
        // not create it.
        if (lockFileThere) testing::WriteBytes(dir + "tarvelw.lock", {});
        ::chmod(dir.c_str(), 0555);
        const auto child = testing::RunInChild([&] {
            if (!testing::BecomeUnprivileged()) return std::string("cannot drop privileges");
            DirectoryLock lock;
            const auto status = lock.Acquire(dir, "command", 0ms);
            // The status alone separates this from the case above, where the lock file could not
            // be opened but its directory was writable.
            return std::string(status == DirectoryLock::Status::DirectoryNotWritable ? "not writable: " : "other: ") +
                   lock.Problem().systemError;
        });
        EXPECT_EQ(child.report, "not writable: Permission denied");
        // The attempt neither made a lock file nor removed the one that was there.
        EXPECT_EQ(std::filesystem::exists(dir + "tarvelw.lock"), lockFileThere);
        ::chmod(dir.c_str(), 0755);
    }
}

}  // namespace
}  // namespace tarvelin
