// The program directory's lock: one holder at a time, who it is, the wait, and a directory where no
// lock file can be made.
#include "common/DirectoryLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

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
    EXPECT_EQ(command.Acquire(dir.Dir(), "command", 50ms), DirectoryLock::Status::HeldByOther);
    EXPECT_EQ(command.Holder(), "window " + std::to_string(::getpid()));
    EXPECT_EQ(command.HolderRole(), "window");
    window.Release();
    EXPECT_EQ(command.Acquire(dir.Dir(), "command", 0ms), DirectoryLock::Status::Acquired);
}

TEST(DirectoryLock, AWaitEndsWhenTheHolderLetsGo) {
    TempDir dir;
    auto first = std::make_unique<DirectoryLock>();
    ASSERT_EQ(first->Acquire(dir.Dir(), "command", 0ms), DirectoryLock::Status::Acquired);
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        first.reset();  // as a command that ends
    });
    DirectoryLock second;
    EXPECT_EQ(second.Acquire(dir.Dir(), "command", 30s), DirectoryLock::Status::Acquired);
    release.join();
}

TEST(DirectoryLock, NoLockFileNoLock) {
    TempDir dir;
    DirectoryLock lock;
    EXPECT_EQ(lock.Acquire(dir.Dir() + "missing/", "command", 0ms), DirectoryLock::Status::Unavailable);
}

}  // namespace
}  // namespace tarvelin
