// Putting a set of files in the place of another: every target new, or every target as it was,
// whichever step fails; a target that is a folder stops the set before anything moves. With a
// record, a process killed at any step leaves what the next FinishFileSet finishes (or takes back
// when a new file is gone), and a record that is not whole is dropped without a file touched.
#include "common/FileSet.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/KillingRename.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::KillingRename;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Targets a and b with old files, c without one; each has a staged new file.
struct SetFixture {
    TempDir dir;
    std::vector<std::string> targets = {dir.File("a"), dir.File("b"), dir.File("c")};
    std::vector<std::string> staged = {dir.File("a.new"), dir.File("b.new"), dir.File("c.new")};

    SetFixture() {
        WriteText(targets[0], "old a");
        WriteText(targets[1], "old b");
        for (std::size_t i = 0; i < staged.size(); ++i) WriteText(staged[i], "new " + std::string(1, 'a' + i));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.File(name)); }
};

TEST(FileSet, EveryTargetNewOrEveryTargetAsItWas) {
    // Five renames: a and b aside, then the three new files in place.
    const char* const failing[] = {"a", "b", "a", "b", "c"};
    for (int fail = 1; fail <= 5; ++fail) {
        SCOPED_TRACE("rename " + std::to_string(fail) + " fails");
        SetFixture f;
        int renames = 0;
        const FileRename rename = [&](const std::string& from, const std::string& to) -> std::string {
            if (++renames == fail) return "Input/output error";
            std::error_code error;
            std::filesystem::rename(from, to, error);
            return error ? error.message() : "";
        };
        const FileSetPlacement placed = PutFileSetInPlace(f.staged, f.targets, rename);
        EXPECT_EQ(placed,
                  (FileSetPlacement{
                      false, f.dir.File(failing[fail - 1]), FileSetFault::RenameFailed, "Input/output error", {}}));
        EXPECT_EQ(ReadText(f.targets[0]), "old a");
        EXPECT_EQ(ReadText(f.targets[1]), "old b");
        EXPECT_FALSE(f.Exists("c"));
        EXPECT_EQ(ReadText(f.staged[2]), "new c");
        EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "a.new", "b", "b.new", "c.new"}));
    }
    SetFixture f;
    EXPECT_EQ(PutFileSetInPlace(f.staged, f.targets), (FileSetPlacement{true, "", FileSetFault::None, "", {}}));
    EXPECT_EQ(ReadText(f.targets[0]), "new a");
    EXPECT_EQ(ReadText(f.targets[1]), "new b");
    EXPECT_EQ(ReadText(f.targets[2]), "new c");
    EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(FileSet, AFolderAmongTheTargetsMovesNothing) {
    SetFixture f;
    std::filesystem::remove(f.targets[2]);
    std::filesystem::create_directory(f.targets[2]);
    WriteText(f.dir.File("c/mine"), "kept");
    EXPECT_EQ(PutFileSetInPlace(f.staged, f.targets),
              (FileSetPlacement{false, f.targets[2], FileSetFault::TargetIsFolder, "", {}}));
    EXPECT_EQ(ReadText(f.targets[0]), "old a");
    EXPECT_EQ(ReadText(f.targets[1]), "old b");
    EXPECT_EQ(ReadText(f.dir.File("c/mine")), "kept");
    EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "a.new", "b", "b.new", "c", "c.new"}));
}

TEST(FileSet, AKilledSetIsFinishedByTheNextStart) {
    struct Case {
        int after;                        // renames done before the kill
        std::vector<std::string> before;  // what the kill left, before the next start
    };
    // Five renames: a and b aside, then a, b and c in place.
    const Case cases[] = {
        {0, {"a", "a.new", "b", "b.new", "c.new", "drop", "set.record"}},
        {1, {".a.old", "a.new", "b", "b.new", "c.new", "drop", "set.record"}},
        {2, {".a.old", ".b.old", "a.new", "b.new", "c.new", "drop", "set.record"}},
        {3, {".a.old", ".b.old", "a", "b.new", "c.new", "drop", "set.record"}},
        {4, {".a.old", ".b.old", "a", "b", "c.new", "drop", "set.record"}},
        {5, {".a.old", ".b.old", "a", "b", "c", "drop", "set.record"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("killed after rename " + std::to_string(c.after));
        SetFixture f;
        WriteText(f.dir.File("drop"), "stale");
        const FileSetJournal journal{.recordPath = f.dir.File("set.record"), .thenRemove = {f.dir.File("drop")}};
        const auto child = testing::RunInChild([&] {
            (void)PutFileSetInPlace(f.staged, f.targets, KillingRename(c.after), journal);
            return std::string("survived");
        });
        ASSERT_EQ(child.signal, SIGKILL) << child.report;
        EXPECT_EQ(testing::NamesIn(f.dir), c.before);

        const FileSetRecovered recovered = FinishFileSet(journal.recordPath);
        EXPECT_EQ(recovered, (FileSetRecovered{FileSetRecovery::Finished, f.targets, {f.dir.File("drop")}, "", ""}));
        EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(ReadText(f.targets[0]), "new a");
        EXPECT_EQ(ReadText(f.targets[1]), "new b");
        EXPECT_EQ(ReadText(f.targets[2]), "new c");
        // Done once: a second start finds nothing begun.
        EXPECT_EQ(FinishFileSet(journal.recordPath).kind, FileSetRecovery::NoRecord);
    }
}

// Killed again while it finishes the set, the next start still finishes it.
TEST(FileSet, AFinishThatIsKilledIsFinishedLater) {
    for (int after = 1; after <= 3; ++after) {
        SCOPED_TRACE("the finish killed after rename " + std::to_string(after));
        SetFixture f;
        const FileSetJournal journal{.recordPath = f.dir.File("set.record"), .thenRemove = {}};
        const auto killed = testing::RunInChild([&] {
            (void)PutFileSetInPlace(f.staged, f.targets, KillingRename(1), journal);
            return std::string("survived");
        });
        ASSERT_EQ(killed.signal, SIGKILL);
        const auto finishing = testing::RunInChild([&] {
            (void)FinishFileSet(journal.recordPath, KillingRename(after));
            return std::string("survived");
        });
        ASSERT_EQ(finishing.signal, SIGKILL);
        EXPECT_EQ(FinishFileSet(journal.recordPath).kind, FileSetRecovery::Finished);
        EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "b", "c"}));
        for (const char* name : {"a", "b", "c"}) EXPECT_EQ(ReadText(f.dir.File(name)), std::string("new ") + name);
    }
}

// A new file that is gone, or not as it was written, cannot be put in place: the old set comes back
// whole, and nothing of the new one stays.
TEST(FileSet, ASetWhoseNewFileIsGoneIsTakenBack) {
    for (const bool shortened : {false, true}) {
        SCOPED_TRACE(shortened ? "a new file cut short" : "a new file gone");
        SetFixture f;
        WriteText(f.dir.File("drop"), "stale");
        const FileSetJournal journal{.recordPath = f.dir.File("set.record"), .thenRemove = {f.dir.File("drop")}};
        const auto child = testing::RunInChild([&] {
            (void)PutFileSetInPlace(f.staged, f.targets, KillingRename(3), journal);
            return std::string("survived");
        });
        ASSERT_EQ(child.signal, SIGKILL);
        if (shortened) {
            WriteText(f.staged[2], "n");
        } else {
            std::filesystem::remove(f.staged[2]);
        }
        EXPECT_EQ(FinishFileSet(journal.recordPath),
                  (FileSetRecovered{FileSetRecovery::RolledBack, f.targets, {}, "", ""}));
        EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "b", "drop"}));
        EXPECT_EQ(ReadText(f.targets[0]), "old a");
        EXPECT_EQ(ReadText(f.targets[1]), "old b");
        EXPECT_EQ(ReadText(f.dir.File("drop")), "stale");
    }
}

TEST(FileSet, ARecordThatIsNotWholeIsDroppedAndNoFileIsTouched) {
    const std::string records[] = {
        "",
        "tarvelin file set\n",
        "tarvelin file set\nput 1 5\n6 /x/a.new\n",
        "tarvelin file set\nput 1 5\n99 /x/a.new\n4 /x/a\nend\n",
        "tarvelin file set\nput 2 5\n8 /x/a.new\n4 /x/a\nend\n",
        "tarvelin file set\nput 1 5\n8 /x/a.new\n4 /x/a\nend\nmore",
        "not a record",
    };
    for (const std::string& record : records) {
        SCOPED_TRACE(record);
        SetFixture f;
        WriteText(f.dir.File("set.record"), record);
        EXPECT_EQ(FinishFileSet(f.dir.File("set.record")).kind, FileSetRecovery::RecordDamaged);
        EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "a.new", "b", "b.new", "c.new"}));
    }
}

// Any byte of a name, a line end included, reads back from the record.
TEST(FileSet, NamesWithLineEndsReadBack) {
    SetFixture f;
    const std::vector<std::string> targets = {f.dir.File("line\nend"), f.dir.File("cr\r\n2 x")};
    const std::vector<std::string> staged = {f.dir.File("one.new"), f.dir.File("two.new")};
    WriteText(staged[0], "one");
    WriteText(staged[1], "two");
    const FileSetJournal journal{.recordPath = f.dir.File("set.record"), .thenRemove = {}};
    const auto child = testing::RunInChild([&] {
        (void)PutFileSetInPlace(staged, targets, KillingRename(1), journal);
        return std::string("survived");
    });
    ASSERT_EQ(child.signal, SIGKILL);
    EXPECT_EQ(FinishFileSet(journal.recordPath).kind, FileSetRecovery::Finished);
    EXPECT_EQ(ReadText(targets[0]), "one");
    EXPECT_EQ(ReadText(targets[1]), "two");
}

TEST(FileSet, ARecordThatIsALinkIsNeverWrittenThrough) {
    SetFixture f;
    WriteText(f.dir.File("elsewhere"), "mine");
    std::filesystem::create_symlink(f.dir.File("elsewhere"), f.dir.File("set.record"));
    const FileSetJournal journal{.recordPath = f.dir.File("set.record"), .thenRemove = {}};
    EXPECT_TRUE(PutFileSetInPlace(f.staged, f.targets, {}, journal).ok);
    EXPECT_EQ(ReadText(f.dir.File("elsewhere")), "mine");
    EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "b", "c", "elsewhere"}));
    // Nor is one found at the next start followed: it is dropped.
    std::filesystem::create_symlink(f.dir.File("elsewhere"), f.dir.File("set.record"));
    EXPECT_EQ(FinishFileSet(journal.recordPath).kind, FileSetRecovery::RecordDamaged);
    EXPECT_EQ(ReadText(f.dir.File("elsewhere")), "mine");
    EXPECT_FALSE(std::filesystem::is_symlink(f.dir.File("set.record")));
}

}  // namespace
}  // namespace tarvelin
