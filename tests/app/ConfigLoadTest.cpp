// tarvelw.cfg as the program loads and saves it: the cartridge size that it takes over from an older
// tarvelw.win, and the message for a file that it may not write over.
#include <gtest/gtest.h>

#include "app/AppState.h"
#include "app/Saves.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

TEST(ConfigLoad, TheCartridgeSizeOfAnOlderWindowFileIsTakenUntilTheFileIsThere) {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    WriteText(state.WindowStatePath(), "geometry=1,2,640,480\r\nview=info\r\ncartsize=8M\r\n");
    LoadConfig(state);
    EXPECT_EQ(state.CartSize(), 8388608);
    ASSERT_TRUE(WriteConfigFile(state).saved);
    EXPECT_EQ(ReadText(state.ConfigPath()),
              "# Tarvelin settings that tarvelw.ini has no line for\r\ncartsize=8M\r\nsubfolders=0\r\n"
              "nointrotitles=0\r\nsoftpatch=1\r\nautopal=0\r\ntryemulator=\r\nscancache=1\r\n");

    // From then on tarvelw.cfg says, and a line that tarvelw.win still holds counts no more.
    WriteText(state.ConfigPath(), "cartsize=16M\r\n");
    LoadConfig(state);
    EXPECT_EQ(state.CartSize(), 16777216);
    WriteText(state.ConfigPath(), "subfolders=1\r\n");
    AppState fresh = AppState::ForProgramDir(dir.Dir());
    LoadConfig(fresh);
    EXPECT_EQ(fresh.CartSize(), kCartridgeLimit);
    EXPECT_TRUE(fresh.config.On("subfolders"));

    // A file that is not understood is reported, not written.
    WriteText(state.ConfigPath(), "what is this\r\n");
    LoadConfig(state);
    const SaveOutcome refused = WriteConfigFile(state);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(ReadText(state.ConfigPath()), "what is this\r\n");
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(MessageText(refused.messages[0]), "Unable To Save CFG File");
}

}  // namespace
}  // namespace tarvelin
