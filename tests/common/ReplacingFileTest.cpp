// Replacing writes: the new bytes land whole or not at all, and nothing is left beside the target.
#include "common/ReplacingFile.h"
#include "common/TemporaryFileCleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::RunInChild;
using testing::TempDir;
using testing::WriteText;

// Every path under dir, relative to it and sorted; links are listed, not followed.
std::vector<std::string> PathsUnder(const TempDir& dir) {
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(dir.Path()))
        paths.push_back(item.path().lexically_relative(dir.Path()).string());
    // Directory iteration has no set order, so the paths are sorted to let two listings be
    // compared as vectors.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Leaves a temporary file for target as a process killed outright in the middle of the write would,
// and returns that process's pid (0 when it did not get that far).
pid_t LeaveTemporaryFile(const std::string& target) {
    // SIGKILL cannot be caught, so neither a handler nor the destructor of file gets to remove
    // what was written. The pid is reported only after both Open and Write succeeded, so an empty
    // report means that no usable leftover was made.
    testing::Child child([&](int fd) {
        ReplacingFile file(target);
        if (file.Open() && file.Write("partial")) testing::WriteAll(fd, std::to_string(::getpid()));
        ::raise(SIGKILL);
    });
    if (!child.Started()) return 0;
    // Waiting here also makes sure that the process is gone before its pid is handed to the caller
    // as a dead one.
    const auto result = child.Wait();
    return result.report.empty() ? 0 : static_cast<pid_t>(std::stol(result.report));
}

TEST(ReplacingFile, ReplacesTheTargetAndKeepsItsPermissions) {
    TempDir dir;
    const std::string target = dir.File("out.txt");
    // 35 bytes against the 9 that follow: writing in place without cutting the file would leave an
    // old tail behind.
    WriteText(target, "old bytes, longer than the new ones");
    ::chmod(target.c_str(), 0640);
    // The length is given because the text holds a zero byte (3 + 1 + 5 = 9); made from the bare
    // literal, the string would end after "new".
    EXPECT_TRUE(ReplaceFileWith(target, std::string("new\0bytes", 9)));
    EXPECT_EQ(ReadText(target), std::string("new\0bytes", 9));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // 07777 drops the file type and keeps the permission, set-id and sticky bits. Under a umask of
    // 022 a fresh file would have 0644, so 0640 has to come from the old file.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{"out.txt"});
}

TEST(ReplacingFile, NewFileTakesTheUsualPermissions) {
    TempDir dir;
    // What is left of 0666 is 0644 under 022 and 0600 under 077. The names carry the mask in
    // decimal, new18 and new63.
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        // The umask belongs to the whole process, so it is put back right after the write, before
        // an assertion can leave the test.
        const mode_t old = ::umask(mask);
        const std::string target = dir.File("new" + std::to_string(mask));
        EXPECT_TRUE(ReplaceFileWith(target, "x"));
        ::umask(old);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask) << mask;
    }
}

TEST(ReplacingFile, FailureLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        std::string target;  // relative to the test directory
        bool limitFileSize;
    };
    const Case cases[] = {
        {"directory missing", "missing/out.txt", false},
        {"directory is a file", "plain/out.txt", false},
        {"target is a directory", "sub", false},
        {"write fails (disk full)", "old.txt", true},
        {"read-only file", "old.txt", false},
    };
    for (const auto& c : cases) {
        const bool readOnly = std::string(c.name) == "read-only file";
        if (readOnly && ::geteuid() == 0) continue;  // root may write any file
        TempDir dir;
        WriteText(dir.File("plain"), "plain");
        WriteText(dir.File("old.txt"), "old");
        // The folder stays writable, and a rename asks only for the folder's permission. The
        // refusal therefore has to come from looking at the target's own mode.
        if (readOnly) ::chmod(dir.File("old.txt").c_str(), 0444);
        fs::create_directory(dir.File("sub"));
        const auto before = testing::NamesIn(dir);
        bool written = true;
        {
            // Only the disk-full case sets a limit, 8 bytes against the 4096 written. It goes out
            // of scope with this block, before the results are looked at.
            std::optional<testing::FileSizeLimit> limit;
            if (c.limitFileSize) limit.emplace(8);
            written = ReplaceFileWith(dir.File(c.target), std::string(4096, 'x'));
        }
        EXPECT_FALSE(written) << c.name;
        // A temporary file left behind would show up as an additional name, a target made by
        // mistake too.
        EXPECT_EQ(testing::NamesIn(dir), before) << c.name;
        EXPECT_EQ(ReadText(dir.File("old.txt")), "old") << c.name;
        EXPECT_EQ(ReadText(dir.File("plain")), "plain") << c.name;
    }
}

TEST(ReplacingFile, AbandonedOrUncommittedWritesLeaveTheTarget) {
    TempDir dir;
    const std::string target = dir.File("out.txt");
    WriteText(target, "old");
    {
        // The first of two ways to give up: the object goes out of scope with its bytes written
        // but no Commit. The second, below, calls Abandon and then finds that Commit refuses.
        ReplacingFile file(target);
        ASSERT_TRUE(file.Open());
        file.Write("never committed");
    }
    ReplacingFile file(target);
    ASSERT_TRUE(file.Open());
    file.Write("abandoned");
    file.Abandon();
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{"out.txt"});
}

TEST(ReplacingFile, SymbolicLinkStaysAndItsFileIsReplaced) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    WriteText(dir.File("real/settings.ini"), "old");
    fs::create_symlink(dir.File("real/settings.ini"), dir.File("link.ini"));
    EXPECT_TRUE(ReplaceFileWith(dir.File("link.ini"), "new"));
    // A rename onto the link's own path would have put a plain file in its place and left
    // real/settings.ini with the old bytes.
    EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(ReadText(dir.File("real/settings.ini")), "new");
    EXPECT_EQ(testing::NamesIn(dir), (std::vector<std::string>{"link.ini", "real"}));
}

TEST(ReplacingFile, PipeWithoutReaderFailsAtOnce) {
    TempDir dir;
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for writing normally blocks until someone reads. In a child, the alarm's
    // signal ends only that child, and the test then sees exited as false instead of a report.
    const auto child = RunInChild([&] {
        ::alarm(10);  // an open that waits for a reader ends here instead of hanging the tests
        ReplacingFile file(pipe);
        return std::string(file.Open() ? "opened" : "refused");
    });
    EXPECT_TRUE(child.exited) << "signal " << child.signal;
    EXPECT_EQ(child.report, "refused");
    EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{"pipe"});
}

TEST(ReplacingFile, PipeWithReaderGetsEveryByte) {
    TempDir dir;
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto child = RunInChild([&]() -> std::string {
        ::alarm(20);
        // Without O_NONBLOCK this open would wait for a writer that the same thread has yet to
        // open. The flag is cleared once both ends are open, so that the reads below wait for
        // bytes instead of failing on an empty pipe and ending the loop early.
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader < 0) return "no reader";
        ReplacingFile file(pipe);
        if (!file.Open()) return "refused";
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
        // Far more than the pipe holds: the writer has to wait for the reader rather than fail.
        std::string bytes(1 << 20, '\0');
        // i * 7 repeats every 256 bytes; i >> 10 adds one more for each KiB, so neighbouring
        // blocks differ (byte 0 is 0, byte 1024 is 1) and a lost, doubled or swapped block is
        // noticed.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 10));
        std::string got;
        // The reader needs a thread of its own: a megabyte does not fit into the pipe, so a Write
        // with nobody reading would never return.
        std::thread drain([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof(buffer))) > 0;)
                got.append(buffer, static_cast<std::size_t>(n));
        });
        const bool written = file.Write(bytes);
        // The drain loop ends when read returns 0, which happens only after the writing end is
        // closed. Commit therefore has to come before the join, or the join would hang until the
        // alarm.
        const bool committed = file.Commit();
        drain.join();
        if (!written || !committed) return "write failed";
        return got == bytes ? "arrived" : "got " + std::to_string(got.size()) + " bytes";
    });
    EXPECT_TRUE(child.exited) << "signal " << child.signal;
    EXPECT_EQ(child.report, "arrived");
    EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{"pipe"});
}

TEST(ReplacingFile, SignalMidWriteLeavesNoTemporaryFile) {
    struct Case {
        int signal;
        bool ignored;  // ignored before the handlers are installed, as under nohup
    };
    const Case cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("signal " + std::to_string(c.signal) + (c.ignored ? ", ignored" : ""));
        TempDir dir;
        const std::string target = dir.File("out.txt");
        WriteText(target, "old");
        const auto child = RunInChild([&]() -> std::string {
            // The child inherits ignored signals from whoever started the tests, so each is set to
            // its default first. The ignored case must be set before the handlers are installed,
            // since that is the state they have to respect.
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
            if (c.ignored) std::signal(c.signal, SIG_IGN);
            InstallTemporaryFileCleanup();
            // Earlier writes, more than the handlers can track at once, give back what they held.
            for (int i = 0; i < 40; ++i)
                if (!ReplaceFileWith(dir.File("earlier"), "x")) return "earlier write failed";
            // Still open and uncommitted when the signal comes, so its temporary file exists at
            // that moment. In the ignored case the destructor removes it on return, and the target
            // keeps its old bytes there too.
            ReplacingFile file(target);
            if (!file.Open() || !file.Write(std::string(100000, 'x'))) return "not written";
            ::kill(::getpid(), c.signal);
            return "survived";
        });
        if (c.ignored) {
            EXPECT_TRUE(child.exited);
            EXPECT_EQ(child.report, "survived");
        } else {
            // The process has to die of the signal itself, not exit with a code of its own, so
            // that its parent can see what ended it.
            EXPECT_EQ(child.signal, c.signal) << child.report;
        }
        EXPECT_EQ(testing::NamesIn(dir), (std::vector<std::string>{"earlier", "out.txt"}));
        EXPECT_EQ(ReadText(target), "old");
    }
}

// A signal waits for the end of a scope that must not be cut in half, and still ends the process
// then, removing a guarded file on the way.
TEST(ReplacingFile, SignalsWaitForADeferringScope) {
    TempDir dir;
    WriteText(dir.File("part.new"), "staged");
    testing::Child child([&](int fd) {
        std::signal(SIGTERM, SIG_DFL);
        InstallTemporaryFileCleanup();
        const TemporaryFileGuard guard(dir.File("part.new"));
        {
            // The signal is sent while this object lives and takes effect when it is destroyed at
            // the closing brace. The first report is therefore written and the second, after the
            // brace, is not.
            const SignalsDeferred wait;
            ::kill(::getpid(), SIGTERM);
            testing::WriteAll(fd, "finished the scope;");
        }
        testing::WriteAll(fd, "survived");
    });
    ASSERT_TRUE(child.Started());
    const auto ended = child.Wait();
    EXPECT_EQ(ended.signal, SIGTERM);
    EXPECT_EQ(ended.report, "finished the scope;");
    EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{});
}

// A temporary folder's owner file goes after the other guarded files, and the folder with it when
// nothing else is left there; else it is put back, naming the process that ended, so that the folder
// is later found to be left behind.
TEST(ReplacingFile, SignalsRemoveAFolderWithItsOwnerFileWhenNothingElseIsLeft) {
    for (const bool otherFile : {false, true}) {
        SCOPED_TRACE(otherFile ? "another file in it" : "only guarded files");
        TempDir dir;
        const std::string folder = dir.File("try");
        std::filesystem::create_directory(folder);
        WriteText(folder + "/menu.gba", "menu");
        // The 1 is not the child's pid, so finding that pid in the file later shows that the owner
        // file was written anew and not merely left alone.
        WriteText(folder + "/owner", "1\n");
        if (otherFile) WriteText(folder + "/menu.sav", "saved");
        pid_t ended = 0;
        {
            testing::Child child([&](int fd) {
                std::signal(SIGTERM, SIG_DFL);
                InstallTemporaryFileCleanup();
                // The owner's guard first: the order of the guards is not the order of removal.
                const TemporaryFileGuard guardOwner(folder + "/owner", TemporaryFileGuard::Kind::FolderOwner);
                const TemporaryFileGuard guardMenu(folder + "/menu.gba");
                // The semicolon marks a complete report: with "survived" after it the text would
                // no longer end in one. stol stops at it, so "4711;" gives 4711.
                testing::WriteAll(fd, std::to_string(::getpid()) + ";");
                ::kill(::getpid(), SIGTERM);
                testing::WriteAll(fd, "survived");
            });
            ASSERT_TRUE(child.Started());
            const auto result = child.Wait();
            EXPECT_EQ(result.signal, SIGTERM);
            ASSERT_TRUE(result.report.ends_with(";")) << result.report;
            ended = static_cast<pid_t>(std::stol(result.report));
        }
        // menu.sav has no guard, so it must survive, and a folder that still holds it cannot be
        // removed.
        if (otherFile) {
            EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{"try"});
            EXPECT_EQ(ReadText(folder + "/menu.sav"), "saved");
            EXPECT_EQ(ReadText(folder + "/owner"), std::to_string(ended) + "\n");
            EXPECT_FALSE(std::filesystem::exists(folder + "/menu.gba"));
        } else {
            EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{});
        }
    }
}

TEST(ReplacingFile, NextWriteRemovesTemporaryFilesOfDeadProcessesOnly) {
    TempDir dir;
    const pid_t dead = LeaveTemporaryFile(dir.File("out.txt"));
    ASSERT_GT(dead, 0);
    const auto names = testing::NamesIn(dir);
    ASSERT_EQ(names.size(), 1u);
    const std::string stale = names.front();
    // For a dead pid of 4711 this is ".tmp-4711-", the part of the name that tells who made the
    // file.
    const std::string maker = ".tmp-" + std::to_string(dead) + "-";
    const auto at = stale.find(maker);
    ASSERT_NE(at, std::string::npos) << stale;
    // A leftover of another target, from a process just as dead. It stays in the expected names: a
    // write to out.txt clears away only what belongs to out.txt.
    ASSERT_GT(LeaveTemporaryFile(dir.File("other.txt")), 0);
    // The same name made by a live process (this one), and names that only look like it.
    const std::string kept[] = {
        stale.substr(0, at) + ".tmp-" + std::to_string(::getpid()) + stale.substr(at + maker.size() - 1),
        stale + "x",
        "x" + stale,
        stale.substr(0, at + maker.size()),
    };
    // In turn: a live maker's pid with the rest unchanged, something added at the end, something
    // put in front, and nothing after the last dash. Each must be kept with its contents.
    for (const auto& name : kept) WriteText(dir.File(name), "kept");
    auto expected = testing::NamesIn(dir);
    std::erase(expected, stale);
    expected.push_back("out.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(ReplaceFileWith(dir.File("out.txt"), "new"));
    EXPECT_EQ(testing::NamesIn(dir), expected);
    EXPECT_EQ(ReadText(dir.File("out.txt")), "new");
    for (const auto& name : kept) EXPECT_EQ(ReadText(dir.File(name)), "kept") << name;
}

TEST(ReplacingFile, NamesAsLongAsTheSystemAllowsAreWritten) {
    std::string accented;
    while (accented.size() < 250) accented += "\xc3\xa9";  // UTF-8 e acute
    // Linux file systems commonly allow 255 bytes in a name, so a suffix added to the longest ones
    // would not fit. The accented name is 125 letters of two bytes each, 250 bytes in all.
    const std::string names[] = {
        "a", ".hidden", std::string(234, 'n'), std::string(250, 'n'), std::string(255, 'm'), accented};
    for (const auto& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        TempDir dir;
        const std::string target = dir.File(name);
        ReplacingFile file(target);
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write("bytes"));
        // Before Commit the only entry is the temporary file; its limit of 80 bytes holds however
        // long the target's name is.
        const auto during = testing::NamesIn(dir);
        ASSERT_EQ(during.size(), 1u);
        EXPECT_LE(during.front().size(), 80u) << during.front();
        EXPECT_TRUE(file.Commit());
        EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{name});
        EXPECT_EQ(ReadText(target), "bytes");
    }
}

TEST(ReplacingFile, DanglingLinkGetsItsFileMade) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it holds ("@" = the folder)
        std::string target;
    };
    // A relative link counts from the folder that holds it, not from the working directory or the
    // first link. In the chain, link.cdb leads to hop, hop to sub/hop, and "../real/new.cdb" seen
    // from sub is real/new.cdb.
    const Case cases[] = {
        {"absolute", {{"link.cdb", "@/real/new.cdb"}}, "link.cdb"},
        {"relative", {{"link.cdb", "real/new.cdb"}}, "link.cdb"},
        {"relative from a subfolder", {{"sub/link.cdb", "../real/new.cdb"}}, "sub/link.cdb"},
        {"chain", {{"link.cdb", "hop"}, {"hop", "@/sub/hop"}, {"sub/hop", "../real/new.cdb"}}, "link.cdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir.File("real"));
        fs::create_directory(dir.File("sub"));
        for (const auto& [link, holds] : c.links)
            fs::create_symlink(holds[0] == '@' ? dir.Path().string() + holds.substr(1) : holds, dir.File(link));
        auto expected = PathsUnder(dir);
        expected.push_back("real/new.cdb");
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(ReplaceFileWith(dir.File(c.target), "new"));
        for (const auto& [link, holds] : c.links) EXPECT_TRUE(fs::is_symlink(dir.File(link))) << link;
        // symlink_status does not follow links, so this holds only if the new entry is itself a
        // plain file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.File("real/new.cdb"))));
        EXPECT_EQ(ReadText(dir.File("real/new.cdb")), "new");
        // This listing goes into the subfolders, so a temporary file left in real or sub would be
        // found as well.
        EXPECT_EQ(PathsUnder(dir), expected);
    }
}

TEST(ReplacingFile, LinkLoopOrMissingFolderFailsAndMakesNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;
    };
    // In the third loop the way goes a, b, c, b and never comes back to a, so comparing each step
    // with the starting link alone would not end it.
    const Case cases[] = {
        {"link to itself", {{"a", "a"}}},
        {"two links to each other", {{"a", "b"}, {"b", "a"}}},
        {"loop further along", {{"a", "b"}, {"b", "c"}, {"c", "b"}}},
        {"folder missing", {{"a", "missing/new.cdb"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [link, holds] : c.links) fs::create_symlink(holds, dir.File(link));
        const auto before = PathsUnder(dir);
        ReplacingFile file(dir.File("a"));
        EXPECT_FALSE(file.Open());
        // Commit after a failed Open must report failure too, and neither call may make the
        // missing folder or touch the links.
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(PathsUnder(dir), before);
    }
}

}  // namespace
}  // namespace tarvelin
