// Reading the program's text files: line ends of both platforms, unreadable files.
#include "common/TextLines.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::TempDir;
using testing::WriteText;

std::vector<std::string> AllLines(const std::string& path) {
    TextLines file(path);
    std::vector<std::string> lines;
    for (std::string line; file.NextLine(line);) lines.push_back(line);
    return lines;
}

TEST(TextLines, LinesEndAtCrLfOrLf) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"crlf", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"lf", "a\nb\nc\n", {"a", "b", "c"}},
        {"mixed, last line without end", "a\r\nb\nc", {"a", "b", "c"}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"lone cr stays in the line", "a\rb\r\n\r", {"a\rb", "\r"}},
        {"nul ends the line's text", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
        {"empty file", "", {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteText(dir.File("t.txt"), c.bytes);
        EXPECT_EQ(AllLines(dir.File("t.txt")), c.lines) << c.name;
    }
}

TEST(TextLines, UnreadablePathsAreNotOpen) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    WriteText(dir.File("empty"), "");
    EXPECT_FALSE(TextLines(dir.File("missing")).IsOpen());
    EXPECT_FALSE(TextLines(dir.File("sub")).IsOpen());  // a directory opens for reading, but has no text
    EXPECT_TRUE(TextLines(dir.File("empty")).IsOpen());
    // A FIFO that nobody writes would block the reader for ever; it counts as missing.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(TextLines(dir.File("fifo")).IsOpen());
}

}  // namespace
}  // namespace tarvelin
