// What the window's guide says a build lacks after a scan: the ROM folder (none chosen, not there,
// unreadable, or nothing taken from it) and the emulator image.
#include "app/FirstRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/InstalledPaths.h"
#include "app/Jobs.h"
#include "app/RomFolder.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::RomFolder;
using testing::WriteBytes;
using testing::WriteText;

TEST(FirstRun, SetupGapsAfterAScan) {
    struct Case {
        const char* name;
        std::function<void(RomFolder&)> arrange;  // before the scan
        std::vector<SetupGapKind> gaps;
    };
    const auto kestrix = [](RomFolder& folder) { WriteText(folder.dir.Dir() + "kestrix.gba", "kestrix"); };
    const Case cases[] = {
        {"a ROM and the emulator image",
         [&](RomFolder& folder) {
             kestrix(folder);
             WriteBytes(folder.Rom("Alpha.nes"), testing::InesImage(16400));
         },
         {}},
        {"a file that is no ROM is still a line of the list",
         [&](RomFolder& folder) {
             kestrix(folder);
             WriteText(folder.Rom("Short.nes"), "NES");
         },
         {}},
        {"an empty folder", kestrix, {SetupGapKind::RomFolderEmpty}},
        {"only files that are not taken",
         [&](RomFolder& folder) {
             kestrix(folder);
             WriteText(folder.Rom("notes.txt"), "notes");
         },
         {SetupGapKind::RomFolderEmpty}},
        {"a folder that is not there",
         [&](RomFolder& folder) {
             kestrix(folder);
             folder.state.settings.rompath = folder.dir.Dir() + "gone/";
         },
         {SetupGapKind::RomFolderMissing}},
        {"no folder chosen",
         [&](RomFolder& folder) {
             kestrix(folder);
             folder.state.settings.rompath.clear();
         },
         {SetupGapKind::NoRomFolder}},
        {"no emulator image", [](RomFolder&) {}, {SetupGapKind::RomFolderEmpty, SetupGapKind::EmulatorImageMissing}},
        {"no emulator image chosen",
         [](RomFolder& folder) {
             folder.state.settings.kestrix.clear();
             WriteBytes(folder.Rom("Alpha.nes"), testing::InesImage(16400));
         },
         {SetupGapKind::EmulatorImageMissing}},
        // Its emulator image goes beside the ROMs once there is a ROM folder.
        {"an installed copy's first run",
         [](RomFolder& folder) {
             folder.state.copyKind = CopyKind::Installed;
             SetInstalledStartupPaths(folder.state.settings);
         },
         {SetupGapKind::NoRomFolder}},
        {"a folder where the emulator image should be",
         [](RomFolder& folder) {
             fs::create_directory(folder.dir.Dir() + "kestrix.gba");
             WriteBytes(folder.Rom("Alpha.nes"), testing::InesImage(16400));
         },
         {SetupGapKind::EmulatorImageMissing}},
    };
    for (const Case& c : cases) {
        RomFolder folder;
        c.arrange(folder);
        (void)RunScan(folder.state, Progress{});
        std::vector<SetupGapKind> kinds;
        for (const SetupGap& gap : SetupGapsOf(folder.state)) kinds.push_back(gap.kind);
        EXPECT_EQ(kinds, c.gaps) << c.name;
    }
}

TEST(FirstRun, EachGapSaysWhatAndWhere) {
    RomFolder folder;
    folder.state.settings.rompath = folder.dir.Dir() + "gone/";
    (void)RunScan(folder.state, Progress{});
    EXPECT_EQ(SetupGapsOf(folder.state),
              (std::vector<SetupGap>{
                  {SetupGapKind::RomFolderMissing, "The ROM folder is not there:", folder.dir.Dir() + "gone/"},
                  {SetupGapKind::EmulatorImageMissing,
                   "The Kestrix emulator image is not there:", folder.dir.Dir() + "kestrix.gba"}}));
    // A folder that is there but could not be listed.
    folder.state.settings.rompath = folder.dir.Dir() + "roms/";
    EXPECT_EQ(
        SetupGapsOf(folder.state).front(),
        (SetupGap{SetupGapKind::RomFolderUnreadable, "The ROM folder cannot be read:", folder.dir.Dir() + "roms/"}));
    (void)RunScan(folder.state, Progress{});
    EXPECT_EQ(SetupGapsOf(folder.state).front(),
              (SetupGap{SetupGapKind::RomFolderEmpty,
                        "The ROM folder holds no NES ROM (.nes, .zip or .7z):", folder.dir.Dir() + "roms/"}));
    folder.state.settings.rompath.clear();
    EXPECT_EQ(SetupGapsOf(folder.state).front(),
              (SetupGap{SetupGapKind::NoRomFolder, "No ROM folder is chosen yet.", ""}));
}

}  // namespace
}  // namespace tarvelin
