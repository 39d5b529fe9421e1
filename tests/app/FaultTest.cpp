// Faults around the program's writes and inputs that change under it: a full disk, a program
// directory that cannot be written, a save killed part way, and ROM files removed or replaced
// between the scan and the build. Limits and deaths are set up in forked children.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "app/AppState.h"
#include "app/JobTrace.h"
#include "app/Jobs.h"
#include "app/Saves.h"
#include "catalogue/PathScan.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"
#include "menurom/MenuRomWriter.h"
#include "settings/IniFile.h"
#include "support/ChildProcess.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

using testing::AppendLe32;
using testing::Bytes;
using testing::InesImage;
using testing::JobTrace;
using testing::ReadBytes;
using testing::RunInChild;
using testing::TempDir;
using testing::WriteBytes;

// In a child: no file may grow past bytes. With die, a write past the limit kills the process where
// it stands (SIGXFSZ's own action); without, the write fails as on a full disk.
void LimitFileSize(rlim_t bytes, bool die) {
    // SIGXFSZ's default action dumps core, so the core limit is set to zero first; otherwise a
    // killed child could add a core file to the directory it runs in.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Ignoring the signal makes the offending write return an error (EFBIG) that the program has
    // to handle. The default action ends the process inside that write, so no clean-up code gets
    // to run.
    std::signal(SIGXFSZ, die ? SIG_DFL : SIG_IGN);
    const rlimit limit{bytes, bytes};
    // Soft and hard limit are set together and bind the whole process, which is why this must run
    // in a child: the parent still has to write its own files for the next case. A file of exactly
    // this many bytes is still allowed.
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The names in dir that are not in known: what a failed write left behind.
std::vector<std::string> Leftovers(const std::filesystem::path& dir, const std::vector<std::string>& known) {
    // Known names that are missing go unreported, so callers check the contents of those files
    // separately. The iterator does not descend into subdirectories and gives names in no fixed
    // order, which doesn't matter while the expected result is an empty list.
    std::vector<std::string> others;
    for (const auto& item : std::filesystem::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
}

// Each message to show, as "\ncaption|text".
std::string Messages(const std::vector<Message>& shown) {
    // Each message brings its own leading newline, so an empty list gives an empty string and the
    // result can be appended straight to a status word.
    std::string messages;
    for (const Message& message : shown)
        messages += "\n" + std::string(MessageCaption(message.id)) + "|" + MessageText(message);
    return messages;
}

// A child's account of a job or a save: its result, then its messages.
std::string Report(bool result, const std::vector<Message>& shown) {
    // One successful job with one message reads "ok\nRom Built|Done!". Flattening to a string lets
    // the parent compare the status and the messages of another process in one step.
    return (result ? "ok" : "failed") + Messages(shown);
}

// A menu ROM header followed by the ROM data as the copy rule writes it.
Bytes HeaderAndData(const std::string& title, uint32_t size, const Bytes& data) {
    // The title fills 32 bytes, padded with zeros or cut to fit, and four little-endian 32-bit
    // words follow: 32 + 4 * 4 = 48 bytes. The size is a separate parameter because the header
    // carries the size found by the scan, whatever the data is.
    Bytes out(title.begin(), title.end());
    out.resize(32, 0);
    AppendLe32(out, size);
    AppendLe32(out, 0);
    AppendLe32(out, 0);
    AppendLe32(out, 0);
    // Data of three bytes or fewer contributes nothing at all, so the header built above is
    // dropped as well.
    if (data.size() <= 3) return {};
    out.insert(out.end(), data.begin(), data.end());
    // Only data above 4096 bytes is rounded up to a multiple of four. A length of 6001 leaves
    // remainder 1 and gains 3 zeros; 5000 leaves remainder 0, and the outer % 4 turns the
    // resulting 4 into no padding. The size word in the header does not count these zeros.
    if (data.size() > 4096) out.resize(out.size() + ((4 - data.size() % 4) % 4), 0);
    return out;
}

TEST(Fault, BuildOnAFullDiskFailsAndKeepsTheEarlierMenuRom) {
    // Emulator image 1000 bytes, one ROM of 40976 behind its 48-byte header, padded to 65536.
    struct Case {
        rlim_t limit;
        const char* where;
        bool built;
    };
    // The header occupies bytes 1000 to 1047 and the ROM data ends at 1000 + 48 + 40976 = 42024.
    // So 500 falls in the emulator image, 20000 in the ROM data and 50000 in the padding, while a
    // limit of 65536 equals the finished size and lets the build through.
    const Case cases[] = {
        {0, "before the first byte", false},
        {500, "in the emulator image", false},
        {20000, "in the ROM data", false},
        {50000, "in the padding", false},
        {65536, "nowhere: the whole file fits", true},
    };
    const Bytes emulator = InesImage(1000, 9);
    const Bytes rom = InesImage(40976, 4);
    const Bytes earlier = testing::TextBytes("an earlier menu rom");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TempDir dir;
        AppState state = AppState::ForProgramDir(dir.Dir());
        state.settings.rompath = dir.Dir() + "roms/";
        state.settings.padsize = 1;
        state.mappers.values = {0};  // the ROM's mapper: it runs
        std::filesystem::create_directory(state.settings.rompath);
        WriteBytes(state.settings.kestrix, emulator);
        WriteBytes(state.settings.rompath + "game.nes", rom);
        // The output path already holds a file, so a failed build can be told apart from one that
        // truncated or replaced it.
        WriteBytes(state.settings.romfile, earlier);
        // The scan runs in the parent without a limit. The child inherits the filled catalogue
        // through the fork, so the limit affects the build alone.
        ASSERT_TRUE(RunScan(state, {}).listed);
        ASSERT_EQ(state.catalogue.count(), 1);

        const auto child = RunInChild([&] {
            LimitFileSize(c.limit, false);
            const BuildOutcome outcome = RunBuild(state, {});
            return Report(outcome.result.status == BuildStatus::Written, outcome.messages);
        });
        // With the signal ignored, a build that hits the limit must still return and report; a
        // child ended by a signal fails here.
        ASSERT_TRUE(child.exited);
        if (c.built) {
            EXPECT_EQ(child.report, "ok\nRom Built|Done!");
            EXPECT_EQ(ReadBytes(state.settings.romfile).size(), 65536u);
        } else {
            EXPECT_EQ(child.report, "failed\nError!|Unable To Write Output File");
            EXPECT_EQ(ReadBytes(state.settings.romfile), earlier);
        }
        // Whatever the outcome, the program directory may hold nothing beyond the two images and
        // the ROM directory, so a partly written temporary file would show up here.
        EXPECT_EQ(Leftovers(dir.Path(), {"KestrixMenu.gba", "kestrix.gba", "roms"}), std::vector<std::string>{});
    }
}

// An INI file and a custom database in two versions, the new custom database the larger file.
struct SaveFixture {
    // The directory must be declared before programDir, whose initialiser calls it; members are
    // initialised in order of declaration.
    TempDir dir;
    // Tests may point this elsewhere after construction. The two path functions read it on each
    // call, so later reads and writes follow the change.
    std::string programDir = dir.Dir();
    Settings oldSettings, newSettings;
    MapperTable oldMappers, newMappers;
    CustomDatabase oldDatabase, newDatabase;

    SaveFixture() {
        SetStartupPaths(oldSettings, "/old/");
        SetStartupPaths(newSettings, "/a/new/place/");
        newSettings.number = newSettings.expert = 1;
        newSettings.cleanlist = 0;
        ParseMapperList(kDefaultMapperList, oldMappers);
        ParseMapperList("mappers=4|1|0|", newMappers);
        // The old database gets records 0 to 19 and the new one 0 to 399. The excluded flag is set
        // after the copy into the old database, so even the 20 shared records differ between the
        // versions and a mixture of the two could not pass for either.
        for (int i = 0; i < 400; ++i) {
            CustomDbRecord record;
            record.crcText = CrcText(i);
            record.name = "Game number " + std::to_string(i);
            record.flags = i;
            if (i < 20) oldDatabase.records.push_back(record);
            record.excluded = 1;
            newDatabase.records.push_back(record);
        }
        // The records were appended to the vectors directly, so the index is rebuilt once they are
        // complete.
        oldDatabase.Reindex();
        newDatabase.Reindex();
    }
    // Gives eight lower-case hex digits, distinct for each index: 0 becomes "00001000" and 400
    // becomes "00001190". The buffer has room for those eight and the terminator.
    static std::string CrcText(int i) {
        char text[9];
        std::snprintf(text, sizeof text, "%08x", 0x1000 + i);
        return text;
    }
    std::string IniPath() const { return programDir + "tarvelw.ini"; }
    std::string CdbPath() const { return programDir + "tarvelw.cdb"; }
    // These four give the exact text expected on disk, made by the program's own formatters, so
    // the tests can compare whole files byte for byte.
    std::string OldIni() const { return FormatSettings(oldSettings, oldMappers); }
    std::string NewIni() const { return FormatSettings(newSettings, newMappers); }
    std::string OldCdb() const { return FormatCustomDatabase(oldDatabase); }
    std::string NewCdb() const { return FormatCustomDatabase(newDatabase); }
    void WriteOldFiles() const {
        WriteBytes(IniPath(), testing::TextBytes(OldIni()));
        WriteBytes(CdbPath(), testing::TextBytes(OldCdb()));
    }
    // Both saves of the program's closing, with the new values; the report of each.
    std::string SaveNew() const {
        // The state is tied to programDir first and its values are replaced afterwards. The
        // "/a/new/place/" paths in the new settings are data to be saved; the tests look for the
        // files at IniPath and CdbPath.
        AppState state = AppState::ForProgramDir(programDir);
        state.settings = newSettings;
        state.mappers = newMappers;
        state.customDatabase = newDatabase;
        // The INI file goes first and the database is attempted even when that fails, so one
        // report covers both. The test that kills the process at a byte limit depends on this
        // order.
        const SaveOutcome ini = WriteSettingsFile(state);
        const SaveOutcome cdb = SaveCustomDatabaseFile(state);
        std::vector<Message> shown = ini.messages;
        shown.insert(shown.end(), cdb.messages.begin(), cdb.messages.end());
        return std::string(ini.saved ? "ok" : "failed") + " " + (cdb.saved ? "ok" : "failed") + Messages(shown);
    }
    std::string Text(const std::string& path) const {
        const Bytes bytes = ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
};

// The form of SaveNew's report when both saves fail: two status words, then one message per save
// in the order they ran.
constexpr const char* kBothSavesFailed =
    "failed failed\nError!|Unable To Save INI File\nError!|Unable To Save Custom INI";

TEST(Fault, SavesOnAFullDiskReportAndKeepTheOldFiles) {
    SaveFixture f;
    f.WriteOldFiles();
    const auto child = RunInChild([&] {
        // The limit has to stay below the size of both new files, or one of the saves would
        // succeed.
        LimitFileSize(100, false);
        return f.SaveNew();
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.report, kBothSavesFailed);
    EXPECT_EQ(f.Text(f.IniPath()), f.OldIni());
    EXPECT_EQ(f.Text(f.CdbPath()), f.OldCdb());
    EXPECT_EQ(Leftovers(f.dir.Path(), {"tarvelw.ini", "tarvelw.cdb"}), std::vector<std::string>{});
}

// Runs the saves as a user who may not write the directory: as root, as the unprivileged user
// "nobody" (root writes wherever it likes, whatever the permissions say); otherwise as ourselves.
std::string SaveAsUnprivileged(const SaveFixture& f) {
    // Privileges are dropped in the child so that the parent keeps its own for the checks and
    // clean-up. If dropping them fails, the returned text matches no expected report and the test
    // fails instead of passing without having tested anything.
    return RunInChild([&] {
               if (!testing::BecomeUnprivileged()) return std::string("cannot drop privileges");
               return f.SaveNew();
           })
        .report;
}

TEST(Fault, SavesIntoAProgramDirectoryThatCannotBeWritten) {
    struct Case {
        const char* name;
        // Takes the fixture by reference because a case may redirect programDir as well as create
        // files.
        std::function<void(SaveFixture&)> arrange;
        bool unprivileged;
    };
    const Case cases[] = {
        {"the program directory is a file",
         [](SaveFixture& f) {
             // The path then runs through a regular file, so nothing below it can be opened or
             // created.
             WriteBytes(f.dir.File("plain"), testing::TextBytes("a file"));
             f.programDir = f.dir.Dir() + "plain/";
         },
         false},
        {"both file names are directories",
         [](SaveFixture& f) {
             // A file cannot be renamed onto a directory, and the entry inside keeps the directory
             // from being removed as an empty one.
             for (const auto& path : {f.IniPath(), f.CdbPath()}) {
                 std::filesystem::create_directory(path);
                 WriteBytes(path + "/keep", testing::TextBytes("kept"));
             }
         },
         false},
        {"the directory has no write permission",
         [](SaveFixture& f) {
             f.programDir = f.dir.Dir() + "readonly/";
             std::filesystem::create_directory(f.programDir);
             // The old files must be written before the mode changes below, since the test itself
             // may be running without root's powers.
             f.WriteOldFiles();
             // Others may enter the fixture's directory, nobody may write the program directory.
             ::chmod(f.dir.Path().c_str(), 0755);
             ::chmod(f.programDir.c_str(), 0555);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        c.arrange(f);
        // Read after the arrangement and before the save, as the reference for the check that the
        // blocking file is unchanged.
        const auto before = testing::ReadBytes(f.dir.File("plain"));
        const std::string report =
            c.unprivileged ? SaveAsUnprivileged(f) : RunInChild([&] { return f.SaveNew(); }).report;
        EXPECT_EQ(report, kBothSavesFailed);
        ::chmod(f.programDir.c_str(), 0755);
        // Only the case without write permission put old files in place; the others check that
        // whatever stood in the way is still there.
        if (c.unprivileged) {
            EXPECT_EQ(f.Text(f.IniPath()), f.OldIni());
            EXPECT_EQ(f.Text(f.CdbPath()), f.OldCdb());
            EXPECT_EQ(Leftovers(f.programDir, {"tarvelw.ini", "tarvelw.cdb"}), std::vector<std::string>{});
        } else {
            EXPECT_EQ(testing::ReadBytes(f.dir.File("plain")), before);
            for (const auto& path : {f.IniPath(), f.CdbPath()}) {
                // When the program directory is a plain file neither path exists, is_directory
                // returns false and the inner check is skipped.
                if (std::filesystem::is_directory(path)) {
                    EXPECT_EQ(f.Text(path + "/keep"), "kept");
                }
            }
        }
    }
}

// The limit picks the exact byte at which the process dies, so the expected contents follow from
// comparing it with the two file sizes.
TEST(Fault, SaveKilledPartWayLeavesEachFileOldOrNewAndWhole) {
    SaveFixture f;
    const std::size_t ini = f.NewIni().size();
    const std::size_t cdb = f.NewCdb().size();
    // The limits and expectations below need the INI file to be the smaller one; otherwise no
    // limit could let it through and still stop the database.
    ASSERT_LT(ini, cdb);
    // The INI file is saved first; a process that dies in it never saves the custom database.
    const rlim_t limits[] = {0, 1, ini / 2, ini - 1, ini, ini + 1, cdb / 2, cdb - 1, cdb};
    for (const rlim_t limit : limits) {
        SCOPED_TRACE("killed at byte " + std::to_string(limit));
        // An earlier limit may have let new files through, so each one starts again from the old
        // pair.
        f.WriteOldFiles();
        const auto child = RunInChild([&] {
            LimitFileSize(limit, true);
            f.SaveNew();
            return std::string();
        });
        // A limit equal to the database size lets both saves finish and the child exits normally,
        // hence signal 0. Any smaller limit kills it in one of the two saves.
        EXPECT_EQ(child.signal, limit < cdb ? SIGXFSZ : 0);
        // From the INI size up to one byte below the database size, a new INI file beside an old
        // database is the expected result: each file is whole by itself, but the pair is not
        // replaced as a unit.
        EXPECT_EQ(f.Text(f.IniPath()), limit >= ini ? f.NewIni() : f.OldIni());
        EXPECT_EQ(f.Text(f.CdbPath()), limit >= cdb ? f.NewCdb() : f.OldCdb());
    }
}

TEST(Fault, SaveKilledAtAnyMomentLeavesEachFileOldOrNewAndWhole) {
    SaveFixture f;
    // A custom database large enough that the saves spend their time writing it.
    for (int i = 400; i < kMaxDatabaseRecords; ++i) {
        CustomDbRecord record;
        record.crcText = SaveFixture::CrcText(i);
        record.name = "A longer name for the record " + std::to_string(i);
        f.newDatabase.records.push_back(record);
    }
    f.newDatabase.Reindex();
    f.WriteOldFiles();
    // Both versions are formatted once in the parent, before any child starts, and serve as the
    // only acceptable contents in every round.
    const std::string inis[] = {f.OldIni(), f.NewIni()};
    const std::string cdbs[] = {f.OldCdb(), f.NewCdb()};
    // Round n waits for n finished pairs before killing, so the kill lands in a different stretch
    // of the child's work each time. The files are not reset between rounds, because either
    // version is a valid start.
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing::Child child([&](int fd) {
            // Saves the two versions in turn for ever, telling the parent after each pair.
            for (int k = 0;; ++k) {
                (void)WriteSettings(f.IniPath(), k % 2 ? f.oldSettings : f.newSettings,
                                    k % 2 ? f.oldMappers : f.newMappers);
                (void)SaveCustomDatabase(f.CdbPath(), k % 2 ? f.oldDatabase : f.newDatabase);
                // The byte is sent after both saves, so the parent knows that at least one full
                // pair is done. Even k writes the new version and odd k the old one, which means
                // the files are being replaced throughout.
                testing::WriteAll(fd, "s");
            }
        });
        ASSERT_TRUE(child.Started());
        for (int saved = 0; saved < round; ++saved) ASSERT_EQ(child.ReadByte(), 's');
        child.Kill();
        // The loop in the child has no exit, so any other ending means it died by itself before
        // the kill.
        EXPECT_EQ(child.Wait().signal, SIGKILL);
        const std::string ini = f.Text(f.IniPath());
        const std::string cdb = f.Text(f.CdbPath());
        // The two files are checked independently, as the kill may fall between the saves and
        // leave them in different versions. On failure only the length is printed, to avoid
        // dumping a whole database.
        EXPECT_TRUE(ini == inis[0] || ini == inis[1]) << ini.size() << " bytes";
        EXPECT_TRUE(cdb == cdbs[0] || cdb == cdbs[1]) << cdb.size() << " bytes";
    }
}

TEST(Fault, RomRemovedOrReplacedBetweenScanAndBuild) {
    const Bytes alpha = InesImage(64, 1);
    const Bytes beta = InesImage(5000, 2);
    const Bytes gamma = InesImage(100, 3);
    const Bytes longerBeta = InesImage(6001, 5);
    const Bytes otherGamma = InesImage(200, 6);
    const Bytes zipBytes = testing::ZippedRomBytes("z.nes", gamma);
    // An empty part means the ROM adds neither header nor data. For refused cases the parts are
    // not used, since the output must equal the earlier file.
    struct Case {
        const char* name;
        std::function<void(const std::string& roms)> change;
        Bytes betaPart;   // what Beta contributes after the change
        Bytes gammaPart;  // and Gamma
        // The message that names the changed or left-out ROM, or "" when nothing changed. A ROM
        // whose bytes are not those of the scan stops the build, the earlier menu ROM kept.
        std::string message = "";
        bool refused = false;
    };
    // Prefixes that end at the opening bracket; each case adds the reason it expects.
    const std::string leftOutBeta = "Warning! Roms Left Out Of The Menu Rom:\nBeta.nes (";
    const std::string leftOutGamma = "Warning! Roms Left Out Of The Menu Rom:\nGamma.zip (";
    // Sizes in the headers are those of the scan: Beta 5000, Gamma 100.
    const Bytes betaAsScanned = HeaderAndData("2. Beta", 5000, beta);
    const Bytes gammaAsScanned = HeaderAndData("3. Gamma", 100, gamma);
    // The cases separate files that no longer yield an image, which are left out with a warning,
    // from files that yield a different one, which stop the build. The replacement of the same
    // size shows that comparing lengths is not enough to notice a change.
    const Case cases[] = {
        {"nothing changed", [](const std::string&) {}, betaAsScanned, gammaAsScanned},
        {"plain ROM removed",
         [](const std::string& r) { std::filesystem::remove(r + "Beta.nes"); },
         {},
         gammaAsScanned,
         leftOutBeta + "cannot be read)"},
        {"plain ROM now text",
         [](const std::string& r) { WriteBytes(r + "Beta.nes", testing::TextBytes("text")); },
         {},
         gammaAsScanned,
         leftOutBeta + "not an iNES image)"},
        {"plain ROM now three bytes of the magic",
         [](const std::string& r) { WriteBytes(r + "Beta.nes", testing::TextBytes("NES")); },
         {},
         gammaAsScanned,
         leftOutBeta + "not an iNES image)"},
        {"plain ROM now a directory",
         [](const std::string& r) {
             // The file has to go first, because a directory cannot be created under a name
             // already in use.
             std::filesystem::remove(r + "Beta.nes");
             std::filesystem::create_directory(r + "Beta.nes");
         },
         {},
         gammaAsScanned,
         leftOutBeta + "cannot be read)"},
        {"plain ROM now holds a zip archive",
         [&](const std::string& r) { WriteBytes(r + "Beta.nes", zipBytes); },
         {},
         gammaAsScanned,
         leftOutBeta + "not an iNES image)"},
        {"plain ROM now a longer image",
         [&](const std::string& r) { WriteBytes(r + "Beta.nes", longerBeta); },
         {},
         {},
         "Error! Rom File Changed Since The Last Refresh:\nBeta.nes\nRefresh And Make Rom Again",
         true},
        {"plain ROM now another image of the same size",
         [&](const std::string& r) { WriteBytes(r + "Beta.nes", InesImage(5000, 7)); },
         {},
         {},
         "Error! Rom File Changed Since The Last Refresh:\nBeta.nes\nRefresh And Make Rom Again",
         true},
        {"archive removed",
         [](const std::string& r) { std::filesystem::remove(r + "Gamma.zip"); },
         betaAsScanned,
         {},
         leftOutGamma + "cannot be read)"},
        {"archive now a plain image",
         [&](const std::string& r) { WriteBytes(r + "Gamma.zip", gamma); },
         betaAsScanned,
         {},
         leftOutGamma + "cannot be read)"},
        {"archive now truncated",
         [&](const std::string& r) { WriteBytes(r + "Gamma.zip", Bytes(zipBytes.begin(), zipBytes.begin() + 40)); },
         betaAsScanned,
         {},
         leftOutGamma + "cannot be read)"},
        {"archive now led by a member of another name",
         [&](const std::string& r) { testing::WriteZip(r + "Gamma.zip", {{.name = "notes.txt", .data = otherGamma}}); },
         {},
         {},
         "Error! Rom File Changed Since The Last Refresh:\nGamma.zip\nRefresh And Make Rom Again",
         true},
    };
    const Bytes earlierOutput = testing::TextBytes("an earlier menu ROM");
    const Bytes emulator = InesImage(1000, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState state = AppState::ForProgramDir(dir.Dir());
        state.settings.rompath = dir.Dir() + "roms/";
        // Turns on the "1. " style of numbering that the expected titles carry.
        state.settings.number = 1;
        state.mappers.values = {0};
        std::filesystem::create_directory(state.settings.rompath);
        WriteBytes(state.settings.kestrix, emulator);
        WriteBytes(state.settings.rompath + "Alpha.nes", alpha);
        WriteBytes(state.settings.rompath + "Beta.nes", beta);
        testing::WriteZippedRom(state.settings.rompath + "Gamma.zip", "Gamma.nes", gamma);
        ASSERT_TRUE(RunScan(state, {}).listed);
        ASSERT_EQ(state.catalogue.count(), 3);

        // The change comes after the scan, so the catalogue still describes the original files
        // when the build opens them.
        c.change(state.settings.rompath);
        WriteBytes(state.settings.romfile, earlierOutput);
        JobTrace trace;
        const BuildOutcome outcome = RunBuild(state, trace.Reports());
        const BuildResult& result = outcome.result;
        EXPECT_EQ(result.status, c.refused ? BuildStatus::RomChanged : BuildStatus::Written);
        // The condition groups as (empty or refused) ? 0 : 1. A changed ROM that stops the build
        // is not counted as left out.
        EXPECT_EQ(result.leftOut.size(), c.message.empty() || c.refused ? 0u : 1u);
        // The expected image is the emulator followed by the parts in catalogue order. Unchanged,
        // that is 1000 + (48 + 64) + (48 + 5000) + (48 + 100) = 6308 bytes; without Beta it is
        // 1260.
        Bytes expected = emulator;
        for (const Bytes& part : {HeaderAndData("1. Alpha", 64, alpha), c.betaPart, c.gammaPart})
            expected.insert(expected.end(), part.begin(), part.end());
        EXPECT_EQ(ReadBytes(state.settings.romfile), c.refused ? earlierOutput : expected);
        const std::vector<std::string> messages = testing::ShownLines(outcome.messages);
        if (c.message.empty()) {
            EXPECT_EQ(messages, std::vector<std::string>{"Rom Built Done!"});
        } else {
            ASSERT_FALSE(messages.empty());
            // Only the start is compared, so text after the named ROM and reason does not matter.
            EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message);
            // A refused build shows its error alone, while a build with a ROM left out shows the
            // warning and one further message.
            EXPECT_EQ(messages.size(), c.refused ? 1u : 2u);
        }
        // Progress must reach 100 even when a ROM was left out; for a refused build the last
        // percentage is not checked.
        if (!c.refused) {
            EXPECT_EQ(trace.LastPercent(), 100);
        }
        EXPECT_EQ(Leftovers(dir.Path(), {"KestrixMenu.gba", "kestrix.gba", "roms"}), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tarvelin
