// A program run in a process group of its own: waited for until the last process of the group has
// ended, the group ended by the signals that ask this process to end (but those it ignores), and the
// folders of owners that are gone.
#include "common/ProcessGroup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/ChildProcess.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using namespace std::chrono_literals;
using testing::ReadText;
using testing::TempDir;

std::string Ran(const GroupRun& run) {
    return std::to_string(run.started) + " " + std::to_string(run.exitStatus) + " " + std::to_string(run.endedBy);
}

TEST(ProcessGroup, TheLastProcessOfTheGroupIsWaitedFor) {
    TempDir dir;
    const std::string done = dir.File("done");
    // The program ends at once; what it started writes the file a little later.
    const GroupRun run =
        RunInProcessGroupAndWait({"/bin/sh", "-c", "(sleep 0.3; echo late > '" + done + "') & exit 4"}, 5s);
    EXPECT_EQ(Ran(run), "1 4 0");
    EXPECT_EQ(ReadText(done), "late\n");
}

TEST(ProcessGroup, ASignalToThisProcessEndsTheGroupUnlessItIsIgnored) {
    struct Case {
        const char* name;
        bool ignored;
        std::string ran;
    };
    const Case cases[] = {
        {"handled", false, "1 143 " + std::to_string(SIGHUP)},  // the shell ended by SIGTERM
        {"ignored (nohup)", true, "1 7 0"},                     // ignored by both, as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ChildResult child = testing::RunInChild([&] {
            std::signal(SIGHUP, c.ignored ? SIG_IGN : SIG_DFL);
            // The program asks its starter to end, then waits to be ended.
            return Ran(RunInProcessGroupAndWait(
                {"/bin/sh", "-c", "kill -HUP " + std::to_string(::getpid()) + "; sleep 1; exit 7"}, 5s));
        });
        EXPECT_EQ(child.report, c.ran);
    }
}

TEST(ProcessGroup, AProgramThatIgnoresSigtermIsKilledAfterTheGrace) {
    const testing::ChildResult child = testing::RunInChild([] {
        return Ran(RunInProcessGroupAndWait(
            {"/bin/sh", "-c", "trap '' TERM; kill -TERM " + std::to_string(::getpid()) + "; sleep 30"}, 200ms));
    });
    EXPECT_EQ(child.report, "1 137 " + std::to_string(SIGTERM));
}

TEST(ProcessGroup, AProgramThatCannotBeStartedSaysWhy) {
    const GroupRun run = RunInProcessGroupAndWait({"/nonexistent/emulator"}, 1s);
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.failure, (StartFailure{StartFault::SystemError, "No such file or directory"}));
}

}  // namespace
}  // namespace tarvelin
