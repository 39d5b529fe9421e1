// tarvelw.win, the window's place, size and list view, and the cartridge size that it held before
// tarvelw.cfg: its bytes, and the files it does not take.
#include "settings/WindowState.h"

#include "settings/CartSize.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

TEST(WindowStateFile, WritesTwoLinesAndReadsThemBack) {
    struct Case {
        WindowState state;
        const char* bytes;
    };
    const Case cases[] = {
        {{10, -20, 800, 480, ListMode::Menu}, "geometry=10,-20,800,480\r\nview=menu\r\n"},
        {{0, 0, 700, 424, ListMode::Info}, "geometry=0,0,700,424\r\nview=info\r\n"},
        // The table shows Info's lines behind it.
        {{5, 6, 900, 620, ListMode::Info, true}, "geometry=5,6,900,620\r\nview=table\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_TRUE(SaveWindowState(dir.File("tarvelw.win"), c.state));
        EXPECT_EQ(ReadText(dir.File("tarvelw.win")), c.bytes);
        EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), c.state);
    }
}

TEST(WindowStateFile, AMissingOrDamagedFileGivesNothing) {
    TempDir dir;
    EXPECT_EQ(LoadWindowState(dir.File("missing.win")), std::nullopt);
    for (const char* text :
         {"", "view=menu\r\n", "geometry=1,2,3\r\n", "geometry=0,0,0,10\r\n", "geometry=0,0,9,999999\r\n"}) {
        WriteText(dir.File("tarvelw.win"), text);
        EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), std::nullopt) << text;
    }
    WriteText(dir.File("tarvelw.win"), "geometry=5,6,700,400\n");
    EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), (WindowState{5, 6, 700, 400, ListMode::Info}));
    // Of two view lines the last holds, and reads back as it is written.
    WriteText(dir.File("tarvelw.win"), "geometry=5,6,700,400\nview=table\nview=menu\n");
    const auto both = LoadWindowState(dir.File("tarvelw.win"));
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->listMode, ListMode::Menu);
    EXPECT_FALSE(both->tableView);
    ASSERT_TRUE(SaveWindowState(dir.File("tarvelw.win"), *both));
    EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), both);
    // A damaged line after a good one changes none of its numbers.
    for (const char* damaged : {"geometry=1,2,99999999999,4\n", "geometry=1,2,3x,4\n", "geometry=1,2,3\n"}) {
        WriteText(dir.File("tarvelw.win"), std::string("geometry=5,6,700,400\n") + damaged);
        EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), (WindowState{5, 6, 700, 400, ListMode::Info})) << damaged;
    }
}

// A file far longer than the window writes is none of its own: not read, and not written over.
TEST(WindowStateFile, AFileLongerThanTheWindowWritesIsLeftAlone) {
    TempDir dir;
    const std::string text = "geometry=5,6,700,400\r\n" + std::string(kMaxWindowStateBytes, '#') + "\r\n";
    WriteText(dir.File("tarvelw.win"), text);
    EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), std::nullopt);
    EXPECT_FALSE(SaveWindowState(dir.File("tarvelw.win"), WindowState{1, 2, 300, 200, ListMode::Info}));
    EXPECT_EQ(ReadText(dir.File("tarvelw.win")), text);
}

TEST(WindowStateFile, TheOldCartridgeSizeLineIsReadButNoLongerWritten) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.win");
    // Missing, and in a file written before there was one: the whole 32 MiB.
    EXPECT_EQ(LoadCartSize(path), kCartridgeLimit);
    WriteText(path, "geometry=5,6,700,400\r\nview=menu\r\n");
    EXPECT_EQ(LoadCartSize(path), kCartridgeLimit);
    WriteText(path, "geometry=5,6,700,400\r\nview=menu\r\ncartsize=8M\r\n");
    EXPECT_EQ(LoadCartSize(path), 8388608);
    EXPECT_EQ(LoadWindowState(path), (WindowState{5, 6, 700, 400, ListMode::Menu}));

    // The window's own save leaves it out: tarvelw.cfg keeps the size now.
    ASSERT_TRUE(SaveWindowState(path, {1, 2, 640, 480, ListMode::Info}));
    EXPECT_EQ(ReadText(path), "geometry=1,2,640,480\r\nview=info\r\n");

    // A damaged size is no size: the whole 32 MiB again.
    for (const char* text : {"cartsize=64M\r\n", "cartsize=\r\n", "cartsize=8Q\r\n", "cartsize=0\r\n"}) {
        WriteText(path, text);
        EXPECT_EQ(LoadCartSize(path), kCartridgeLimit) << text;
    }
}

}  // namespace
}  // namespace tarvelin
