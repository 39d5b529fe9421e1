// Replacing writes: the new bytes land whole or not at all, and nothing is left beside the target.
#include "common/ReplacingFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "TestFiles.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// The new content is shorter than the old, so leftover bytes at the end would show. Mode 0640
// differs from what a new file gets under the common umask of 022, so a replacement that doesn't
// carry the mode over is noticed.
TEST(ReplacingFile, ReplacesTheTargetAndKeepsItsPermissions) {
    TempDir dir;
    const std::string target = dir.File("out.txt");
    WriteText(target, "old bytes, longer than the new ones");
    ::chmod(target.c_str(), 0640);
    // The length of 9 is given because the text holds a NUL; without it the string would end after
    // "new".
    EXPECT_TRUE(ReplaceFileWith(target, std::string("new\0bytes", 9)));
    EXPECT_EQ(ReadText(target), std::string("new\0bytes", 9));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask 07777 drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{"out.txt"});
}

// A target that doesn't exist yet has no mode to carry over, so it gets 0666 less the umask: 0644
// for 022 and 0600 for 077. A temporary file made with private permissions must not pass those on.
TEST(ReplacingFile, NewFileTakesTheUsualPermissions) {
    TempDir dir;
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        const mode_t old = ::umask(mask);
        const std::string target = dir.File("new" + std::to_string(mask));
        // The umask belongs to the whole process, so it's put back right after the write and
        // before an assertion can leave the test.
        EXPECT_TRUE(ReplaceFileWith(target, "x"));
        ::umask(old);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask) << mask;
    }
}

// Whatever step fails, the call returns false and the folder holds the same names and bytes as
// before.
TEST(ReplacingFile, FailureLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        std::string target;  // relative to the test directory
        bool limitFileSize;
    };
    // The read-only case needs a check of its own in the code under test: its folder is writable,
    // and renaming another file over a 0444 file asks only for rights on the folder.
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
        if (readOnly) ::chmod(dir.File("old.txt").c_str(), 0444);
        fs::create_directory(dir.File("sub"));
        const auto before = testing::NamesIn(dir);
        bool written = true;
        {
            // The limit lives only in this block, so it's lifted before the checks run. Eight
            // bytes are far below the 4096 written, which makes the write itself fail.
            std::optional<testing::FileSizeLimit> limit;
            if (c.limitFileSize) limit.emplace(8);
            written = ReplaceFileWith(dir.File(c.target), std::string(4096, 'x'));
        }
        EXPECT_FALSE(written) << c.name;
        EXPECT_EQ(testing::NamesIn(dir), before) << c.name;
        EXPECT_EQ(ReadText(dir.File("old.txt")), "old") << c.name;
        EXPECT_EQ(ReadText(dir.File("plain")), "plain") << c.name;
    }
}

// Only Commit may change the target. The first writer goes out of scope without it, the second is
// abandoned, and both must also remove what they wrote.
TEST(ReplacingFile, AbandonedOrUncommittedWritesLeaveTheTarget) {
    TempDir dir;
    const std::string target = dir.File("out.txt");
    WriteText(target, "old");
    {
        ReplacingFile file(target);
        ASSERT_TRUE(file.Open());
        file.Write("never committed");
    }
    ReplacingFile file(target);
    ASSERT_TRUE(file.Open());
    file.Write("abandoned");
    file.Abandon();
    // After Abandon there is nothing left to put in place, so a late Commit reports failure and
    // doesn't empty the target.
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{"out.txt"});
}

// The write has to follow the link. Replacing the link's own name would turn it into a plain file
// and leave the real settings file with its old text.
TEST(ReplacingFile, SymbolicLinkStaysAndItsFileIsReplaced) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    WriteText(dir.File("real/settings.ini"), "old");
    fs::create_symlink(dir.File("real/settings.ini"), dir.File("link.ini"));
    EXPECT_TRUE(ReplaceFileWith(dir.File("link.ini"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(ReadText(dir.File("real/settings.ini")), "new");
    EXPECT_EQ(testing::NamesIn(dir), (std::vector<std::string>{"link.ini", "real"}));
}

}  // namespace
}  // namespace tarvelin
