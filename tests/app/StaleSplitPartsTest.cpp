// A split into fewer parts than the last one: once the new set is in place, the higher-numbered parts
// of its name that are menu ROMs of the same emulator image go, with a word in the report; any other
// file of such a name stays, and is named, and so does every file the build reads, whatever its name.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppState.h"
#include "app/JobTrace.h"
#include "app/Jobs.h"
#include "app/SplitBuild.h"
#include "menurom/SplitPlan.h"
#include "support/RomFixtures.h"

namespace tarvelin {
// Named, not anonymous: the suites of a folder are compiled together.
namespace stale_split_parts_test {

using testing::Bytes;
using testing::InesImage;
using testing::ReadBytes;
using testing::ShownOf;
using testing::TempDir;
using testing::WriteBytes;

struct Folder {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    Bytes emulator = InesImage(1000, 99);

    Folder() {
        std::filesystem::create_directory(dir.Path() / "roms");
        state.settings.rompath = dir.Dir() + "roms/";
        WriteBytes(state.settings.kestrix, emulator);
        state.emulatorImageSize = static_cast<int64_t>(emulator.size());
        state.config.Set("cartsize", int64_t{1048576});
        // Two ROMs, one to a file.
        for (const char* title : {"Alpha", "Beta"}) {
            const Bytes image = InesImage(600000, static_cast<uint8_t>(title[0]));
            WriteBytes(state.settings.rompath + title + ".nes", image);
            RomEntry entry;
            entry.fileName = std::string(title) + ".nes";
            entry.current.title = title;
            entry.current.size = 600000;
            entry.crc = testing::ZlibCrc(image, 16);
            entry.header = testing::ScannedHeader(image);
            state.catalogue.entries.push_back(entry);
        }
    }
    std::string Part(int number) const { return SplitPartPath(state.settings.romfile, number); }
    // A menu ROM of an earlier split: the emulator image, then anything.
    void EarlierPart(int number) {
        Bytes bytes = emulator;
        bytes.resize(5000, 7);
        WriteBytes(Part(number), bytes);
    }
};

TEST(StaleSplitParts, TheHigherPartsOfTheSameImageGoAndOthersAreNamed) {
    Folder f;
    for (const int number : {3, 4, 9}) f.EarlierPart(number);
    const Bytes notOurs = {'m', 'y', ' ', 'n', 'o', 't', 'e', 's'};
    WriteBytes(f.Part(5), notOurs);
    // Not a part's name: a leading zero, or another stem.
    f.EarlierPart(1);
    std::filesystem::rename(f.Part(1), f.dir.File("KestrixMenu-07.gba"));
    WriteBytes(f.dir.File("OtherMenu-3.gba"), f.emulator);

    const SplitBuildOutcome split = RunSplitBuild(f.state, {});
    ASSERT_EQ(split.build.result.status, BuildStatus::Written);
    ASSERT_EQ(split.files.size(), 2u);
    EXPECT_EQ(split.stale, (StaleSplitParts{{"KestrixMenu-3.gba", "KestrixMenu-4.gba", "KestrixMenu-9.gba"},
                                            {"KestrixMenu-5.gba"}}));
    for (const int number : {3, 4, 9}) EXPECT_FALSE(std::filesystem::exists(f.Part(number))) << number;
    EXPECT_EQ(ReadBytes(f.Part(5)), notOurs);
    EXPECT_TRUE(std::filesystem::exists(f.dir.File("KestrixMenu-07.gba")));
    EXPECT_TRUE(std::filesystem::exists(f.dir.File("OtherMenu-3.gba")));
    ASSERT_EQ(split.build.messages.size(), 3u);
    EXPECT_EQ(
        ShownOf(split.build.messages[1]),
        (testing::Shown{"Earlier Split", "Parts Removed:\nKestrixMenu-3.gba\nKestrixMenu-4.gba\nKestrixMenu-9.gba",
                        MessageStyle::OkInformation}));
    EXPECT_EQ(ShownOf(split.build.messages[2]),
              (testing::Shown{"Warning!",
                              "Left Alone: Named Like A Part, But Not A Menu Rom Of This Emulator:\nKestrixMenu-5.gba",
                              MessageStyle::OkExclamation}));
}

// A split that fails leaves the earlier set whole, its higher parts included.
TEST(StaleSplitParts, ASplitThatFailsRemovesNothing) {
    Folder f;
    f.EarlierPart(3);
    f.state.catalogue.entries[1].current.size = 2000000;  // fits no cartridge of 1 MiB
    const SplitBuildOutcome split = RunSplitBuild(f.state, {});
    EXPECT_NE(split.build.result.status, BuildStatus::Written);
    EXPECT_EQ(split.stale, StaleSplitParts{});
    EXPECT_TRUE(std::filesystem::exists(f.Part(3)));
}

// The emulator image named like a part ("emu-5.gba" beside romfile "emu.gba") begins with its own
// bytes, and so would a splash or a database that a user made of such a file: each is read by the
// build and stays, named among the files left alone; a later build still finds the image.
TEST(StaleSplitParts, NoFileTheBuildReadsIsRemoved) {
    struct Case {
        const char* name;
        std::string Settings::*path;  // the setting that names part 5
    };
    const Case cases[] = {
        {"the emulator image", &Settings::kestrix},
        {"the splash", &Settings::splashfile},
        {"the main database", &Settings::varsfile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        f.state.settings.romfile = f.dir.File("emu.gba");
        f.EarlierPart(7);
        const std::string named = f.Part(5);
        WriteBytes(named, f.emulator);
        f.state.settings.*c.path = named;
        const SplitBuildOutcome split = RunSplitBuild(f.state, {});
        ASSERT_EQ(split.build.result.status, BuildStatus::Written);
        EXPECT_EQ(split.stale, (StaleSplitParts{{"emu-7.gba"}, {"emu-5.gba"}}));
        EXPECT_EQ(ReadBytes(named), f.emulator);
        EXPECT_FALSE(std::filesystem::exists(f.Part(7)));
        EXPECT_EQ(RunSplitBuild(f.state, {}).build.result.status, BuildStatus::Written);
        EXPECT_EQ(ReadBytes(named), f.emulator);
    }
}

// A second name of the emulator image (a link to it) is the image too.
TEST(StaleSplitParts, ALinkToTheEmulatorImageStays) {
    Folder f;
    std::filesystem::create_symlink(f.state.settings.kestrix, f.Part(4));
    const SplitBuildOutcome split = RunSplitBuild(f.state, {});
    ASSERT_EQ(split.build.result.status, BuildStatus::Written);
    EXPECT_EQ(split.stale, (StaleSplitParts{{}, {"KestrixMenu-4.gba"}}));
    EXPECT_TRUE(std::filesystem::is_symlink(f.Part(4)));
    EXPECT_EQ(ReadBytes(f.state.settings.kestrix), f.emulator);
}

// One reading of a part's name, for the parts found and the files a killed build left: numbers as
// the split writes them.
TEST(StaleSplitParts, APartsNameIsItsStemADashAndANumberAsWritten) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"KestrixMenu-1.gba", 1},       {"KestrixMenu-12.gba", 12}, {"KestrixMenu-999999.gba", 999999},
        {"KestrixMenu-07.gba", 0},      {"KestrixMenu-0.gba", 0},   {"KestrixMenu-.gba", 0},
        {"KestrixMenu-1234567.gba", 0}, {"KestrixMenu-+3.gba", 0},  {"KestrixMenu-3x.gba", 0},
        {"KestrixMenu-3.gba.new", 0},   {"OtherMenu-3.gba", 0},     {"KestrixMenu-3.GBA", 0},
        {"KestrixMenu.gba", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitPartNumber("/x/KestrixMenu.gba", c.name), c.number) << c.name;
    // A killed build's staged file of a name that the split never writes is no part's, and stays.
    Folder f;
    WriteBytes(f.dir.File("KestrixMenu-07.gba.new"), {9});
    ASSERT_EQ(RunSplitBuild(f.state, {}).build.result.status, BuildStatus::Written);
    EXPECT_TRUE(std::filesystem::exists(f.dir.File("KestrixMenu-07.gba.new")));
}

}  // namespace stale_split_parts_test
}  // namespace tarvelin
