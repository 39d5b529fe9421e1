// The saved menu order's file, tarvelw.ord: junk lines, repeats and a missing file read, lines written.
#include "settings/MenuOrderFile.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/TestFiles.h"

namespace tarvelin::testing {
namespace {

// Feeds text files to the menu order reader, compares the lines that come back, and sends the
// writer's output through the reader again. A line counts when an eight-digit hex key, a bar and a
// name stand on it; other lines and repeats are dropped while the load goes on. The tests share
// nothing, since they work in temporary directories of their own.
TEST(MenuOrderFile, LoadSkipsLinesThatNameNoRom) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.ord");
    WriteText(path,
              "junk\r\n"
              "\r\n"
              "zzzzzzzz|Name.nes\r\n"
              "1234567|Short key.nes\r\n"
              "00000001 Alpha.nes\r\n"
              "00000001|Alpha.nes\r\n"
              "00000002|\r\n"
              "0000000A|Upper key.nes\n"
              "00000001|Alpha.nes\r\n"
              "00000003|A|B.nes");
    // The upper-case key 0000000A comes back as 0000000a, and only the first bar splits a line, so
    // A|B.nes stays whole. The last line counts although no line end follows it.
    const MenuOrder expected = {{"00000001", "Alpha.nes"}, {"0000000a", "Upper key.nes"}, {"00000003", "A|B.nes"}};
    EXPECT_EQ(LoadMenuOrder(path), expected);
    EXPECT_EQ(LoadMenuOrder(dir.File("missing.ord")), MenuOrder{});
}

// Read as the custom database is read: behind a byte-order mark, with CR-only line ends, and as far
// as a catalogue can use it.
TEST(MenuOrderFile, LoadReadsAsTheCustomDatabaseIsRead) {
    std::string many;
    // The <= makes one line more than the limit. The keys count up from 00000000, so none is
    // dropped as a repeat.
    for (int i = 0; i <= kMenuOrderMaxLines; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%08x", static_cast<unsigned>(i));
        many += std::string(key) + "|R.nes\r\n";
    }
    struct Case {
        const char* name;
        std::string text;
        std::size_t lines;
        bool cut;
    };
    const Case cases[] = {
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "00000001|Alpha.nes\r\n00000002|Beta.nes\r\n",
         2, false},
        {"CR-only line ends", "00000001|Alpha.nes\r00000002|Beta.nes\r00000003|Gamma.nes", 3, false},
        {"a mark and CR-only line ends",
         "\xEF\xBB\xBF"
         "00000001|Alpha.nes\r00000002|Beta.nes\r",
         2, false},
        {"one line more than a catalogue holds", many, kMenuOrderMaxLines, true},
        {"a line far longer than a file name", "00000001|" + std::string(8 << 20, 'x') + "\r\n", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteText(dir.File("tarvelw.ord"), c.text);
        // Starts as the opposite of the expected flag, so a reader that leaves it unset fails.
        bool cut = !c.cut;
        const MenuOrder order = LoadMenuOrder(dir.File("tarvelw.ord"), &cut);
        EXPECT_EQ(order.size(), c.lines);
        EXPECT_EQ(cut, c.cut);
        // The bound of 4 leaves out the generated list, whose first key is 00000000.
        if (c.lines > 0 && c.lines < 4) {
            EXPECT_EQ(order[0], (MenuOrderLine{"00000001", "Alpha.nes"}));
        }
        if (c.lines > 1 && c.lines < 4) {
            EXPECT_EQ(order[1], (MenuOrderLine{"00000002", "Beta.nes"}));
        }
    }
}

TEST(MenuOrderFile, WritesOneLineEachWithCrLf) {
    const MenuOrder order = {{"00000001", "Alpha.nes"}, {"0000000a", "A|B.nes"}, {"ffffffff", "\xC3\xA9t\xC3\xA9.zip"}};
    EXPECT_EQ(FormatMenuOrder(order), "00000001|Alpha.nes\r\n0000000a|A|B.nes\r\nffffffff|\xC3\xA9t\xC3\xA9.zip\r\n");
    EXPECT_EQ(FormatMenuOrder({}), "");
    TempDir dir;
    WriteText(dir.File("tarvelw.ord"), FormatMenuOrder(order));
    EXPECT_EQ(LoadMenuOrder(dir.File("tarvelw.ord")), order);
}

// A CR or LF in a file name would split its line: it is written "//r" or "//n" and reads back,
// while every other name, "/", "\" and "//" of no escape included, is written byte for byte as ever.
TEST(MenuOrderFile, LineEndsInANameKeepItsLine) {
    struct Case {
        const char* name;
        std::string fileName;
        std::string written;  // the line's name as the file holds it
    };
    const Case cases[] = {
        {"LF", "G\n2.nes", "G//n2.nes"},
        {"CR LF", "G\r\n2.nes", "G//r//n2.nes"},
        {"CR at the end", "Quest.nes\r", "Quest.nes//r"},
        {"a folder, then LF", "Hacks/\nx.nes", "Hacks///nx.nes"},
        {"a line end, then a folder", "a\r/b\n.nes", "a//r/b//n.nes"},
        {"a folder that starts with r", "Hacks/rare.nes", "Hacks/rare.nes"},
        {"a backslash", "back\\n.nes", "back\\n.nes"},
        {"a blank and a tab", "A B\t.nes", "A B\t.nes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuOrder order = {{"00000001", c.fileName}, {"00000002", "Beta.nes"}};
        const std::string text = FormatMenuOrder(order);
        EXPECT_EQ(text, "00000001|" + c.written + "\r\n00000002|Beta.nes\r\n");
        TempDir dir;
        WriteText(dir.File("tarvelw.ord"), text);
        EXPECT_EQ(LoadMenuOrder(dir.File("tarvelw.ord")), order);
    }
    // A line that no version wrote, with "//" before another letter, reads as it stands.
    TempDir dir;
    WriteText(dir.File("tarvelw.ord"), "00000001|a//x.nes\r\n00000002|b//\r\n");
    EXPECT_EQ(LoadMenuOrder(dir.File("tarvelw.ord")), (MenuOrder{{"00000001", "a//x.nes"}, {"00000002", "b//"}}));
}

}  // namespace
}  // namespace tarvelin::testing
