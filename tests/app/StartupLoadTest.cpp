// The start-up loading job: what it loads from where, and the scan that follows it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "catalogue/PathScan.h"
#include "catalogue/RomIdentity.h"
#include "settings/IniFile.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

using testing::InesImage;
using testing::TempDir;
using testing::TextBytes;
using testing::WriteBytes;

// The program directory starts out without an INI, a database or an emulator image, so what is
// checked after the load is what stands without them.
TEST(StartupLoad, WithNoFilesTheDatabasesAreEmptyAndTheDefaultsStand) {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    // A size set before the load shows that a missing emulator image leaves the earlier figure
    // alone; a load that reset it would fail the last size check below.
    state.emulatorImageSize = 1234;  // from an earlier measurement
    RunLoadSettings(state);
    EXPECT_EQ(state.settings.usevars, 0);
    EXPECT_EQ(state.settings.lookupname, 0);
    EXPECT_EQ(state.mainDatabase.loaded, 0);
    EXPECT_EQ(state.mainDatabase.count(), 0);
    EXPECT_EQ(state.customDatabase.count(), 0);
    // Unlike the two databases, the mapper table is not empty without an INI: its built-in list of
    // 49 values stays.
    EXPECT_EQ(state.mappers.count(), 49);
    EXPECT_EQ(state.emulatorImageSize, 1234);
    EXPECT_EQ(state.settings.rompath, dir.Dir());
}

// Both rounds use the same INI, which turns everything on, and differ only in whether the database
// it names exists. When that file is missing, lookupname and usevars must fall back to 0 although
// the INI says 1.
TEST(StartupLoad, AMainDatabaseThatCannotBeReadSwitchesOnlyTheLookUpsOff) {
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "present" : "missing");
        TempDir dir;
        WriteBytes(dir.File("tarvelw.ini"),
                   TextBytes("number=1\r\ncleanlist=1\r\nlookupname=1\r\nusevars=1\r\nvarsfile=" +
                             dir.File("names.mdb") + "\r\n"));
        // The marker line alone makes a readable database: loaded becomes 1 without a single
        // record.
        if (present) WriteBytes(dir.File("names.mdb"), TextBytes("- Sprite following Variables\r\n"));
        AppState state = AppState::ForProgramDir(dir.Dir());
        RunLoadSettings(state);
        EXPECT_EQ(state.mainDatabase.loaded, present ? 1 : 0);
        EXPECT_EQ(state.settings.lookupname, present ? 1 : 0);
        EXPECT_EQ(state.settings.usevars, present ? 1 : 0);
        // These two settings need no database, so they keep the INI's 1 in both rounds.
        EXPECT_EQ(state.settings.number, 1);
        EXPECT_EQ(state.settings.cleanlist, 1);
    }
}

// Members are initialised in the order they are declared: state needs dir, and key needs image, so
// reordering them would read members not yet built. The key is the CRC of the bytes after the
// 16-byte iNES header, which ties the ROM file to its records in both databases.
struct LoadFixture {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    std::vector<uint8_t> image = InesImage(1024, 9);
    std::string key = CrcKeyText(testing::ZlibCrc(image, 16));

    LoadFixture() {
        std::filesystem::create_directory(dir.Path() / "roms");
        // The INI names its own ROM path, emulator image and main database.
        Settings settings = state.settings;
        // Only the copy is changed. The state keeps its defaults until RunLoadSettings reads the
        // INI, so a test that then sees these paths knows they came from the file.
        settings.rompath = dir.Dir() + "roms/";
        settings.kestrix = dir.Dir() + "emu.gba";
        settings.varsfile = dir.Dir() + "other.mdb";
        MapperTable mappers;
        mappers.values = {0};
        WriteBytes(state.IniPath(), TextBytes(FormatSettings(settings, mappers)));
        WriteBytes(dir.File("emu.gba"), std::vector<uint8_t>(5000, 1));
        // A decoy under the same key: if the load ignored varsfile and took this database, the ROM
        // would be named "Wrong Database (E)".
        WriteBytes(dir.File("tarvelw.mdb"),
                   TextBytes("- Sprite following Variables\r\n" + key + "|Wrong Database (E)|0|0\r\n"));
        // The line before the marker is no record and must not be counted. In the record, 5 is the
        // flags and the text after the bracket becomes the comment.
        WriteBytes(dir.File("other.mdb"), TextBytes("header\r\n- Sprite following Variables\r\n" + key +
                                                    "|Known Game (U) [!]|5|7 (a comment\r\n"));
        // The override for the same key holds title, flags 1 and follow 2, all different from the
        // main record, so each source can be told apart in the entry.
        WriteBytes(state.CustomDatabasePath(),
                   TextBytes("# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n" + key + "|My Name|1|2|0\r\n"));
        WriteBytes(dir.File("roms/game.nes"), image);
    }
};

TEST(StartupLoad, LoadsTheMainDatabaseThatTheIniNamesAndTheScanUsesIt) {
    LoadFixture f;
    RunLoadSettings(f.state);
    EXPECT_EQ(f.state.settings.varsfile, f.dir.Dir() + "other.mdb");
    EXPECT_EQ(f.state.mainDatabase.loaded, 1);
    ASSERT_EQ(f.state.mainDatabase.count(), 1);
    EXPECT_EQ(f.state.mainDatabase.records[0].name, "Known Game (U) [!]");
    ASSERT_EQ(f.state.customDatabase.count(), 1);
    EXPECT_EQ(f.state.emulatorImageSize, 5000);

    // The file is called game.nes, so the full name can only come from the main record found by
    // its CRC. The defaults are drawn from that record, with "(U)" read as the country, while the
    // current values take the custom record on top.
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    ASSERT_EQ(f.state.catalogue.count(), 1);
    const RomEntry& entry = f.state.catalogue.entries[0];
    EXPECT_EQ(entry.fullName, "Known Game (U) [!]");
    EXPECT_EQ(entry.comment, "a comment");
    EXPECT_EQ(entry.defaults.title, "Known Game");
    EXPECT_EQ(entry.defaults.flags, 5u);
    EXPECT_EQ(entry.defaults.country, "USA");
    EXPECT_EQ(entry.current.title, "My Name");
    EXPECT_EQ(entry.current.flags, 1u);
    EXPECT_EQ(entry.current.follow, 2u);
}

// The second load must replace the custom records, not add to those already in memory; otherwise
// the scan would still give "My Name" and flags 1 instead of the main record's title and 5.
TEST(StartupLoad, ReloadAfterTheCustomDatabaseWasClearedAppliesNoOverrides) {
    LoadFixture f;
    RunLoadSettings(f.state);
    ASSERT_EQ(f.state.customDatabase.count(), 1);
    std::filesystem::remove(f.state.CustomDatabasePath());
    RunLoadSettings(f.state);
    EXPECT_EQ(f.state.customDatabase.count(), 0);
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    ASSERT_EQ(f.state.catalogue.count(), 1);
    EXPECT_EQ(f.state.catalogue.entries[0].current.title, "Known Game");
    EXPECT_EQ(f.state.catalogue.entries[0].current.flags, 5u);
}

}  // namespace
}  // namespace tarvelin
