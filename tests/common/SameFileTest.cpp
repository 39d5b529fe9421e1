// Whether a path names one of a list of files: by device and inode for files that exist (links and
// hard links are the file), by the resolved path for files that do not exist yet.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/FileProbe.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

using testing::TempDir;
using testing::WriteText;

TEST(SameFile, FirstCandidateThatIsOneOfTheFiles) {
    TempDir dir;
    WriteText(dir.File("a"), "a");
    WriteText(dir.File("b"), "b");
    std::filesystem::create_directory(dir.Path() / "sub");
    std::filesystem::create_symlink(dir.File("a"), dir.File("link"));
    std::filesystem::create_hard_link(dir.File("a"), dir.File("hard"));
    const std::string a = dir.File("a"), b = dir.File("b"), missing = dir.File("missing");
    struct Case {
        const char* name;
        std::vector<std::string> candidates, files;
        int first;
    };
    const Case cases[] = {
        {"the same path", {a}, {b, a}, 0},
        {"the second candidate", {b, a}, {a}, 1},
        {"none", {b}, {a, missing}, -1},
        {"through a symbolic link", {dir.File("link")}, {a}, 0},
        {"a hard link", {b, dir.File("hard")}, {a}, 1},
        {"spelt another way", {b, dir.Dir() + "sub/../a"}, {a}, 1},
        {"a file not there yet, spelt another way", {dir.Dir() + "sub/../missing"}, {a, missing}, 0},
        {"not there yet, and another file", {missing}, {a, b}, -1},
        {"two that are not there", {missing}, {dir.File("other")}, -1},
        {"empty paths name nothing", {""}, {"", a}, -1},
        {"no files", {a}, {}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstSameFile(c.candidates, c.files), c.first) << c.name;
}

}  // namespace
}  // namespace tarvelin
