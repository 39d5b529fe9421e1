// The ROM path scan over subfolders: the tree below the ROM path with the setting on, the folders it
// tells of with the setting off, links that loop, folders that cannot be read, and the entries that
// the scan marks: files that are no ROM and exact copies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/JobTrace.h"
#include "app/Jobs.h"
#include "app/ScanReport.h"
#include "support/ChildProcess.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::InesImage;
using testing::JobTrace;
using testing::TempDir;
using testing::WriteBytes;

// A ROM path as a tree: Alpha at the top, Hacks with a folder below it, a folder that holds no ROM,
// a link back to the top and a second way into Hacks.
struct TreeFixture {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    JobTrace trace;

    TreeFixture() {
        fs::create_directories(Rom("Hacks/Deep"));
        fs::create_directories(Rom("Notes"));
        state.settings.rompath = dir.Dir() + "roms/";
        state.mappers.values = {0};
        state.settings.cleanlist = 0;
        WriteBytes(Rom("Alpha (U).nes"), InesImage(1024, 1));
        WriteBytes(Rom("Hacks/Quest (U) [h1].nes"), InesImage(1024, 2));
        testing::WriteZippedRom(Rom("Hacks/Deep/Beta (E).zip"), "beta.nes", InesImage(1024, 3));
        WriteBytes(Rom("Notes/readme.txt"), testing::TextBytes("no ROM here"));
    }
    std::string Rom(const std::string& name) const { return dir.Dir() + "roms/" + name; }
    std::vector<std::string> Scan(bool subfolders) {
        state.config.Set("subfolders", subfolders ? 1 : 0);
        EXPECT_TRUE(RunScan(state, trace.Reports()).listed);
        std::vector<std::string> names;
        for (const RomEntry& entry : state.catalogue.entries) names.push_back(entry.fileName + "|" + entry.fullName);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(SubfolderScan, TheSettingTakesTheWholeTreeEachFolderOnce) {
    TreeFixture f;
    fs::create_directory_symlink("..", f.Rom("Hacks/Deep/Up"));  // a loop back to Hacks
    fs::create_directory_symlink(f.Rom(""), f.Rom("Top"));       // and to the top
    // Names are relative paths; full names and titles come from the file's own name.
    EXPECT_EQ(f.Scan(true), (std::vector<std::string>{"Alpha (U).nes|Alpha (U)", "Hacks/Deep/Beta (E).zip|Beta (E)",
                                                      "Hacks/Quest (U) [h1].nes|Quest (U) [h1]"}));
    EXPECT_EQ(f.state.catalogue.entries[1].current.title, "Beta (E)");
    EXPECT_EQ(f.state.subfoldersNotScanned, 0);
    EXPECT_EQ(f.state.notTaken, std::vector<NotTakenFile>{});
}

TEST(SubfolderScan, AFolderReachedTwiceIsScannedByTheFirstPathInByteOrder) {
    TreeFixture f;
    fs::create_directory_symlink(f.Rom("Hacks"), f.Rom("Again"));
    EXPECT_EQ(f.Scan(true),
              (std::vector<std::string>{"Again/Deep/Beta (E).zip|Beta (E)", "Again/Quest (U) [h1].nes|Quest (U) [h1]",
                                        "Alpha (U).nes|Alpha (U)"}));
}

TEST(SubfolderScan, WithoutTheSettingTheFoldersThatHoldRomsAreCounted) {
    TreeFixture f;
    fs::create_directories(f.Rom("More"));
    WriteBytes(f.Rom("More/Gamma (J).7z.nes"), InesImage(1024, 4));
    EXPECT_EQ(f.Scan(false), std::vector<std::string>{"Alpha (U).nes|Alpha (U)"});
    // Hacks and More hold ROMs; Notes holds none and is not worth a word.
    EXPECT_EQ(f.state.subfoldersNotScanned, 2);
    const ScanReport report = ScanReportOf(f.state);
    EXPECT_EQ(ScanReportSummary(report), "2 subfolders not scanned");
    EXPECT_EQ(ScanReportLines(report, f.state.catalogue, kSubfoldersHintCommandLine),
              std::vector<std::string>{"2 subfolders not scanned: `tarvelin set subfolders on` scans them"});
}

TEST(SubfolderScan, NamesAreSortedBytewiseAndCappedAtTheLimit) {
    TreeFixture f;
    fs::create_directories(f.Rom("Many"));
    for (int i = 0; i < kMaxRoms; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Many/%04d.nes", i);
        WriteBytes(f.Rom(name), testing::TextBytes("x"));
    }
    const std::vector<std::string> names = f.Scan(true);
    ASSERT_EQ(f.state.catalogue.count(), kMaxRoms);
    // "Alpha (U).nes" and "Hacks/..." sort before "Many/", "Many/4093.nes" onwards are past the limit.
    EXPECT_EQ(f.state.notTaken.size(), 3u);
    EXPECT_EQ(f.state.notTaken.front(), (NotTakenFile{"Many/4093.nes", NotTakenReason::PastTheLimit}));
}

TEST(SubfolderScan, AFolderThatCannotBeReadIsReportedAndTheRestScanned) {
    TreeFixture f;
    fs::create_directories(f.Rom("Locked"));
    WriteBytes(f.Rom("Locked/Hidden (U).nes"), InesImage(1024, 5));
    // Everyone may read the tree but Locked, which the unprivileged child cannot list.
    for (const std::string& path : {f.dir.Dir(), f.Rom(""), f.Rom("Hacks"), f.Rom("Hacks/Deep"), f.Rom("Notes")})
        ::chmod(path.c_str(), 0755);
    ::chmod(f.Rom("Locked").c_str(), 0);
    const auto child = testing::RunInChild([&] {
        if (!testing::BecomeUnprivileged()) return std::string("cannot drop privileges");
        std::string report;
        for (const std::string& name : f.Scan(true)) report += name + "\n";
        for (const NotTakenFile& file : f.state.notTaken) report += file.name + ": " + NotTakenText(file.why) + "\n";
        return report;
    });
    ::chmod(f.Rom("Locked").c_str(), 0755);
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.report,
              "Alpha (U).nes|Alpha (U)\nHacks/Deep/Beta (E).zip|Beta (E)\nHacks/Quest (U) [h1].nes|Quest (U) [h1]\n"
              "Locked/: the folder cannot be read\n");
}

TEST(SubfolderScan, FilesThatAreNoRomStayInTheListMarked) {
    TreeFixture f;
    struct Case {
        const char* name;
        testing::Bytes bytes;
        bool notInes;
    };
    testing::Bytes noMagic = InesImage(1024, 6);
    noMagic[0] = 'X';
    const Case cases[] = {
        {"empty.nes", {}, true},
        {"ten.nes", testing::Bytes(InesImage(10, 7)), true},
        {"header only.nes", testing::Bytes(InesImage(16, 8)), true},
        {"no magic.nes", noMagic, true},
        {"one byte after.nes", testing::Bytes(InesImage(17, 9)), false},
    };
    for (const Case& c : cases) WriteBytes(f.Rom(c.name), c.bytes);
    testing::WriteZippedRom(f.Rom("zipped empty.zip"), "e.nes", {});
    f.Scan(false);
    for (const Case& c : cases) {
        const auto entry = std::find_if(f.state.catalogue.entries.begin(), f.state.catalogue.entries.end(),
                                        [&](const RomEntry& e) { return e.fileName == c.name; });
        ASSERT_NE(entry, f.state.catalogue.entries.end()) << c.name;
        EXPECT_EQ(entry->notInes, c.notInes) << c.name;
    }
    const ScanReport report = ScanReportOf(f.state);
    EXPECT_EQ(report.notRoms.size(), 5u);
    // Four of them have nothing after a header, and so the CRC 0: no copies of each other all the same.
    EXPECT_EQ(ScanReportSummary(report), "5 files are no ROM, 1 subfolder not scanned");
}

TEST(SubfolderScan, EveryEntryAfterTheFirstOfItsCrcIsAnExactCopy) {
    TreeFixture f;
    WriteBytes(f.Rom("Alpha (U) copy.nes"), InesImage(1024, 1));
    testing::WriteZippedRom(f.Rom("Alpha (U).zip"), "alpha.nes", InesImage(1024, 1));
    f.Scan(false);
    std::vector<std::string> copies;
    for (const RomEntry& entry : f.state.catalogue.entries)
        if (entry.copy) copies.push_back(entry.fileName);
    // In the list's order: the titles "Alpha (U)", "Alpha (U) copy", "Alpha (U)".
    EXPECT_EQ(copies, (std::vector<std::string>{"Alpha (U).zip", "Alpha (U) copy.nes"}));
    const ScanReport report = ScanReportOf(f.state);
    EXPECT_EQ(ScanReportLines(report, f.state.catalogue, kSubfoldersHintWindow),
              (std::vector<std::string>{"2 exact copies, marked [dup]:", "Alpha (U).zip: the same ROM as Alpha (U).nes",
                                        "Alpha (U) copy.nes: the same ROM as Alpha (U).nes",
                                        "1 subfolder not scanned: \"Scan Subfolders\" in the options scans them"}));
}

}  // namespace
}  // namespace tarvelin
