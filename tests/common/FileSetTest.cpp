// Putting a set of files in the place of another: every target new, or every target as it was,
// whichever step fails; a target that is a folder stops the set before anything moves.
#include "common/FileSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace tarvelin {
namespace {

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
        EXPECT_EQ(placed, (FileSetPlacement{false, f.dir.File(failing[fail - 1]), "Input/output error"}));
        EXPECT_EQ(ReadText(f.targets[0]), "old a");
        EXPECT_EQ(ReadText(f.targets[1]), "old b");
        EXPECT_FALSE(f.Exists("c"));
        EXPECT_EQ(ReadText(f.staged[2]), "new c");
        EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "a.new", "b", "b.new", "c.new"}));
    }
    SetFixture f;
    EXPECT_EQ(PutFileSetInPlace(f.staged, f.targets), (FileSetPlacement{true, "", ""}));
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
    EXPECT_EQ(PutFileSetInPlace(f.staged, f.targets), (FileSetPlacement{false, f.targets[2], "it is a folder"}));
    EXPECT_EQ(ReadText(f.targets[0]), "old a");
    EXPECT_EQ(ReadText(f.targets[1]), "old b");
    EXPECT_EQ(ReadText(f.dir.File("c/mine")), "kept");
    EXPECT_EQ(testing::NamesIn(f.dir), (std::vector<std::string>{"a", "a.new", "b", "b.new", "c", "c.new"}));
}

}  // namespace
}  // namespace tarvelin
