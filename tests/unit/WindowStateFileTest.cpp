// tarvelw.win, the window's place, size and list view: its bytes, and the files it does not take.
#include "app/WindowState.h"

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace tarvelin {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// The negative second value shows that a position above or left of the screen's origin survives
// the round trip.
TEST(WindowStateFile, WritesTwoLinesAndReadsThemBack) {
    TempDir dir;
    const WindowState state{10, -20, 800, 480, ListMode::Menu};
    ASSERT_TRUE(SaveWindowState(dir.File("tarvelw.win"), state));
    EXPECT_EQ(ReadText(dir.File("tarvelw.win")), "geometry=10,-20,800,480\r\nview=menu\r\n");
    EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), state);
}

// The geometry line is required, with four numbers, a width above zero and a height within bounds;
// otherwise the whole file is ignored, even if its view line is good.
TEST(WindowStateFile, AMissingOrDamagedFileGivesNothing) {
    TempDir dir;
    EXPECT_EQ(LoadWindowState(dir.File("missing.win")), std::nullopt);
    for (const char* text :
         {"", "view=menu\r\n", "geometry=1,2,3\r\n", "geometry=0,0,0,10\r\n", "geometry=0,0,9,999999\r\n"}) {
        WriteText(dir.File("tarvelw.win"), text);
        EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), std::nullopt) << text;
    }
    // A bare LF is accepted, and a missing view line falls back to ListMode::Info.
    WriteText(dir.File("tarvelw.win"), "geometry=5,6,700,400\n");
    EXPECT_EQ(LoadWindowState(dir.File("tarvelw.win")), (WindowState{5, 6, 700, 400, ListMode::Info}));
}

}  // namespace
}  // namespace tarvelin
