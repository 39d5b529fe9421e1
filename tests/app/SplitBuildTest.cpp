// Split builds: which ROMs go into which file (the plan), the files' names, and the files themselves,
// each the bytes of a plain build of its ROMs; a ROM that fits no file, and a failure half-way, leave
// every earlier file as it was, and so does a part that cannot be put in place or a build stopped by
// a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>

#include "app/AppState.h"
#include "app/JobTrace.h"
#include "app/Jobs.h"
#include "app/SplitBuild.h"
#include "common/TemporaryFileCleanup.h"
#include "menurom/MenuRomReader.h"
#include "menurom/SplitPlan.h"
#include "support/ChildProcess.h"
#include "support/KillingRename.h"
#include "support/RomFixtures.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::Append;
using testing::Bytes;
using testing::ExpectedHeader;
using testing::InesImage;
using testing::JobTrace;
using testing::ReadBytes;
using testing::ShownOf;
using testing::TempDir;
using testing::WriteBytes;

// Used both as the cartridge size given to the planner and as the cartsize setting of the fixture,
// so the plan tests and the build tests share one limit.
constexpr int64_t kOneMiB = 1048576;

// Files are filled greedily in catalogue order: a ROM that no longer fits starts the next file,
// and no later ROM is moved forward to fill a gap. When a single ROM cannot fit even alone, the
// plan has no parts and tooLarge holds its catalogue index; otherwise tooLarge is -1.
TEST(SplitPlan, FillsTheFilesInMenuOrder) {
    struct Case {
        const char* name;
        std::vector<uint32_t> sizes;  // a size of 0 stands for an excluded ROM of 900000 bytes
        std::vector<std::vector<int>> parts;
        std::vector<int64_t> lengths;
        int tooLarge = -1;
        bool padsize = false, usesplash = false;
    };
    // With an emulator image of 1000 bytes and a cartridge of 1 MiB; each ROM takes its size and 48.
    const uint32_t whole = kOneMiB - 1000 - 48;
    // Two ROMs of 400000 bytes come to 1000 + 2 * 400048 = 801096, and a third would make 1201144,
    // past 1048576, so it opens a second file. With padding the padded length has to fit: 901144
    // pads to 1048576 and is taken, but content of exactly 1048576 pads to twice that and is
    // refused. An empty catalogue still yields one part, holding just the emulator image.
    const Case cases[] = {
        {"two to a file", {400000, 400000, 400000}, {{0, 1}, {2}}, {801096, 401048}},
        {"excluded ROMs take no room", {400000, 0, 400000, 400000}, {{0, 2}, {3}}, {801096, 401048}},
        {"exactly the cartridge", {whole}, {{0}}, {kOneMiB}},
        {"four bytes over, alone", {whole + 4}, {}, {}, 0},
        {"a large ROM keeps its place", {100000, 1000000, 100000}, {{0}, {1}, {2}}, {101048, 1001048, 101048}},
        {"a later ROM too large", {100000, 2000000}, {}, {}, 1},
        {"padded, three fit", {300000, 300000, 300000}, {{0, 1, 2}}, {kOneMiB}, -1, true},
        {"the cartridge pads to twice its size", {whole}, {}, {}, 0, true},
        {"the splash counts", {whole - 76800}, {{0}}, {kOneMiB}, -1, false, true},
        {"the splash counts, four bytes over", {whole - 76800 + 4}, {}, {}, 0, false, true},
        {"no ROM", {}, {{}}, {1000}},
    };
    for (const Case& c : cases) {
        RomCatalogue catalogue;
        for (uint32_t size : c.sizes) {
            RomEntry entry;
            // The table's 0 becomes an excluded ROM that is large on purpose: if its 900000 bytes
            // were counted by mistake, the expected split would change.
            entry.current.size = size ? size : 900000;
            entry.current.excluded = size ? 0 : 1;
            catalogue.entries.push_back(entry);
        }
        // Padding and the splash reach the planner through the ListDisplay made from these
        // settings, so both must be set before PlanSplit is called.
        Settings settings;
        settings.padsize = c.padsize;
        settings.usesplash = c.usesplash;
        const SplitPlan plan = PlanSplit(catalogue, ListDisplay::Of(settings), 1000, kOneMiB);
        EXPECT_EQ(plan.tooLarge, c.tooLarge) << c.name;
        // The plan is taken apart into two plain lists, so that a failure prints the indices and
        // lengths themselves.
        std::vector<std::vector<int>> parts;
        std::vector<int64_t> lengths;
        for (const SplitPart& part : plan.parts) {
            parts.push_back(part.entries);
            lengths.push_back(part.length);
        }
        EXPECT_EQ(parts, c.parts) << c.name;
        EXPECT_EQ(lengths, c.lengths) << c.name;
    }
}

// The planner must count the bytes that the writer will really put down, or a file planned to fit
// exactly could end up over the cartridge size. So 4097 counts as 4100, while 4095, still within
// the first 4096 bytes, is not rounded to 4096.
TEST(SplitPlan, AnEmulatorImageIsCountedAsTheWriterCopiesIt) {
    // Past its first 4096 bytes the image is copied up to a multiple of 4.
    RomCatalogue catalogue;
    EXPECT_EQ(PlanSplit(catalogue, ListDisplay{}, 4097, kOneMiB).fixedLength, 4100);
    EXPECT_EQ(PlanSplit(catalogue, ListDisplay{}, 4095, kOneMiB).fixedLength, 4095);
}

// Only the last dot of the file name starts the extension: "my.menu.gba" keeps its first dot. A
// dot in a folder name does not count, so "/x.d/menu" has no extension and the number goes at the
// end.
TEST(SplitPlan, FileNamesTakeTheNumberBeforeTheExtension) {
    struct Case {
        const char* romfile;
        int number;
        const char* path;
    };
    const Case cases[] = {
        {"/x/KestrixMenu.gba", 1, "/x/KestrixMenu-1.gba"},
        {"/x/KestrixMenu.gba", 12, "/x/KestrixMenu-12.gba"},
        {"/x/my.menu.gba", 2, "/x/my.menu-2.gba"},
        {"/x.d/menu", 3, "/x.d/menu-3"},
        {"menu.gba", 1, "menu-1.gba"},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitPartPath(c.romfile, c.number), c.path) << c.romfile;
}

// A program directory with an emulator image and ROM files, and a catalogue as a scan leaves it.
struct SplitFixture {
    // Declared before state, which is initialised from its path; members are initialised in the
    // order of their declaration.
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    JobTrace trace;
    // At 1000 bytes it is short enough to be copied without rounding, which keeps the expected
    // lengths simple: 1000 plus 48 and the size of each ROM.
    Bytes emulator = InesImage(1000, 99);
    std::vector<Bytes> images;

    SplitFixture() {
        std::filesystem::create_directory(dir.Path() / "roms");
        state.settings.rompath = dir.Dir() + "roms/";
        WriteBytes(state.settings.kestrix, emulator);
        // No scan runs in this fixture, so the size that the planner needs is set by hand and must
        // match the file just written.
        state.emulatorImageSize = static_cast<int64_t>(emulator.size());
        state.config.Set("cartsize", kOneMiB);
    }
    // Writes the ROM file and adds the matching catalogue entry, with the checksum and header that
    // the build later holds the file against. A test that wants a changed ROM rewrites the file
    // after this call and leaves the entry alone.
    void Add(const std::string& title, std::size_t length, uint32_t excluded = 0) {
        // The seed is the ROM's position plus 1, so that each ROM differs from the others and one
        // put in the wrong file or place shows up in a byte comparison.
        const Bytes image = InesImage(length, static_cast<uint8_t>(images.size() + 1));
        WriteBytes(state.settings.rompath + title + ".nes", image);
        RomEntry entry;
        entry.fileName = title + ".nes";
        entry.current.title = title;
        entry.current.size = static_cast<uint32_t>(length);
        entry.current.excluded = excluded;
        // The checksum starts after the 16 bytes of the iNES header, which are recorded separately
        // in the entry's header.
        entry.crc = testing::ZlibCrc(image, 16);
        entry.header = testing::ScannedHeader(image);
        state.catalogue.entries.push_back(entry);
        // Excluded ROMs are stored too, which keeps the indices of images equal to those of the
        // catalogue entries.
        images.push_back(image);
    }
    std::string Part(int number) const { return SplitPartPath(state.settings.romfile, number); }
    // What a plain build of the entries writes.
    Bytes PlainBuild(const std::vector<int>& entries) {
        // Works on a copy, so the fixture's own catalogue and output path stay as they are. The
        // result is left in the program directory as plain.gba, so a test that lists that
        // directory must do so before it calls this.
        AppState plain = state;
        plain.catalogue.entries.clear();
        for (int index : entries) plain.catalogue.entries.push_back(state.catalogue.entries[index]);
        plain.settings.romfile = dir.File("plain.gba");
        EXPECT_EQ(RunBuild(plain, {}).result.status, BuildStatus::Written);
        return ReadBytes(plain.settings.romfile);
    }
};

// Compares the parts with plain builds of the same ROMs, and the second one also with bytes put
// together by hand, so that an error common to both kinds of build is still caught.
TEST(SplitBuild, EachFileIsAPlainBuildOfItsRoms) {
    SplitFixture fixture;
    fixture.state.settings.number = 1;
    fixture.state.settings.padsize = 1;
    fixture.Add("Alpha", 300000);
    fixture.Add("Beta", 300000);
    fixture.Add("Delta", 900000, 1);  // excluded: in no file, and no number used up
    fixture.Add("Epsilon", 300000);
    fixture.Add("Gamma", 600000);
    const SplitBuildOutcome result = RunSplitBuild(fixture.state, fixture.trace.Reports());
    ASSERT_EQ(result.build.result.status, BuildStatus::Written);
    ASSERT_EQ(result.plan.parts.size(), 2u);
    // The numbers are catalogue indices, so the excluded Delta leaves a gap at 2. The first three
    // ROMs come to 901144 bytes, and Gamma's 600048 more would pass the cartridge size.
    EXPECT_EQ(result.plan.parts[0].entries, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(result.plan.parts[1].entries, (std::vector<int>{4}));
    EXPECT_EQ(result.files, (std::vector<SplitFile>{{fixture.Part(1), 3, 1048576}, {fixture.Part(2), 1, 1048576}}));
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(ReadBytes(fixture.Part(k + 1)), fixture.PlainBuild(result.plan.parts[k].entries)) << k;

    // The second file, byte for byte: its own menu starts again at 1.
    Bytes second = fixture.emulator;
    Append(second, ExpectedHeader("1. Gamma", 600000));
    Append(second, fixture.images[4]);
    // The padding is zeros: the content of 1000 + 48 + 600000 = 601048 bytes is filled up to
    // 1048576.
    second.resize(1048576, 0);
    EXPECT_EQ(ReadBytes(fixture.Part(2)), second);

    // A split build writes numbered files only, never the unnumbered name from the settings.
    EXPECT_FALSE(std::filesystem::exists(fixture.state.settings.romfile));
    EXPECT_FALSE(std::filesystem::exists(fixture.Part(3)));
    ASSERT_EQ(result.build.messages.size(), 1u);
    EXPECT_EQ(
        ShownOf(result.build.messages[0]),
        (testing::Shown{"Rom Built",
                        "Done!\n2 Menu Roms:\nKestrixMenu-1.gba: 3 Roms, 1048576 bytes\nKestrixMenu-2.gba: 1 Rom, "
                        "1048576 bytes",
                        MessageStyle::OkInformation}));
    EXPECT_EQ(fixture.trace.LastPercent(), 100);
    // Each file after the first starts again with the emulator image.
    EXPECT_EQ(fixture.trace.stages,
              (std::vector<JobStage>{JobStage::AddingRoms, JobStage::Padding, JobStage::AddingKtrx,
                                     JobStage::AddingRoms, JobStage::Padding}));
}

// Alone with the emulator image, Huge comes to 1000 + 48 + 1048000 = 1049048 bytes. The plan is
// judged before any file is touched, so Alpha, which would fit, is not written either.
TEST(SplitBuild, ARomThatFitsNoFileIsNamedAndNothingIsWritten) {
    SplitFixture fixture;
    fixture.Add("Alpha", 300000);
    fixture.Add("Huge", 1048000);
    WriteBytes(fixture.Part(1), {1, 2, 3});  // an earlier split build's
    const SplitBuildOutcome result = RunSplitBuild(fixture.state, fixture.trace.Reports());
    EXPECT_EQ(result.plan.tooLarge, 1);
    EXPECT_NE(result.build.result.status, BuildStatus::Written);
    EXPECT_TRUE(result.files.empty());
    ASSERT_EQ(result.build.messages.size(), 1u);
    EXPECT_EQ(ShownOf(result.build.messages[0]),
              (testing::Shown{"Error!",
                              "Rom Too Large For The Cartridge:\nHuge.nes\nWith the emulator image it comes to 1049048 "
                              "bytes, over the 1048576 bytes (1 MiB) of the cartridge size. Nothing was written.",
                              MessageStyle::OkExclamation}));
    // A ROM that is too large has not changed on disk, so reading the list again would not help.
    EXPECT_FALSE(result.build.refreshesList);
    EXPECT_EQ(ReadBytes(fixture.Part(1)), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(fixture.Part(2)));
}

// Each ROM takes 600048 bytes, so two of them need two files. The first part is built without
// trouble, yet must not replace the earlier one until the whole set is ready.
TEST(SplitBuild, AFailureInALaterFileLeavesEveryEarlierFileAsItWas) {
    SplitFixture fixture;
    fixture.Add("Alpha", 600000);
    fixture.Add("Beta", 600000);
    // Beta, in the second file, changed since the scan: nothing of the set may be kept.
    WriteBytes(fixture.state.settings.rompath + "Beta.nes", InesImage(600000, 77));
    WriteBytes(fixture.Part(1), {1, 2, 3});
    const SplitBuildOutcome result = RunSplitBuild(fixture.state, fixture.trace.Reports());
    EXPECT_EQ(result.build.result.status, BuildStatus::RomChanged);
    // The index is into the whole catalogue, not into the part, where Beta is entry 0.
    EXPECT_EQ(result.build.result.changed, 1);
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(ReadBytes(fixture.Part(1)), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(fixture.Part(2)));
    EXPECT_FALSE(std::filesystem::exists(fixture.Part(1) + ".new"));
    EXPECT_FALSE(std::filesystem::exists(fixture.Part(2) + ".new"));
    ASSERT_FALSE(result.build.messages.empty());
    EXPECT_EQ(MessageText(result.build.messages.back()),
              "Rom File Changed Since The Last Refresh:\nBeta.nes\nRefresh And Make Rom Again");
}

// A stop requested through the halted flag ends like a failure as far as the files go, but without
// a message, as the user asked for it.
TEST(SplitBuild, AStopInALaterFileLeavesEveryEarlierFileAsItWas) {
    SplitFixture fixture;
    fixture.Add("Alpha", 600000);
    fixture.Add("Beta", 600000);
    WriteBytes(fixture.Part(1), {1, 2, 3});
    std::atomic_bool halted{false};
    // Taken from the trace for its other reports; the stage callback is then replaced, so the
    // trace records no stages in this test.
    Progress progress = fixture.trace.Reports();
    // The second file begins with its emulator image: the stop comes before its first ROM.
    progress.stage = [&](JobStage stage) { halted = halted || stage == JobStage::AddingKtrx; };
    progress.halted = &halted;
    const SplitBuildOutcome result = RunSplitBuild(fixture.state, progress);
    EXPECT_EQ(result.build.result.status, BuildStatus::Stopped);
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(result.build.messages.empty());
    EXPECT_EQ(ReadBytes(fixture.Part(1)), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(fixture.Part(2)));
    EXPECT_FALSE(std::filesystem::exists(fixture.Part(1) + ".new"));
    EXPECT_FALSE(std::filesystem::exists(fixture.Part(2) + ".new"));
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(fixture.dir.Path()))
        names.push_back(item.path().filename().string());
    // A directory iterator gives its entries in no fixed order. Sorting is by byte value, which
    // puts capitals before small letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"KestrixMenu-1.gba", "kestrix.gba", "roms"}));
}

// Here both parts are built in full and the failure comes only when they take their names. Part 1
// must then be given back its earlier bytes, since a new part 1 beside an old part 2 would be a
// mixed set.
TEST(SplitBuild, APartThatCannotBePutInPlaceLeavesTheWholeOldSet) {
    SplitFixture fixture;
    fixture.Add("Alpha", 600000);
    fixture.Add("Beta", 600000);
    WriteBytes(fixture.Part(1), {1, 2, 3});  // an earlier split build's
    // A folder with a file in it blocks the name: a file cannot be renamed over it, and its
    // contents must survive the attempt.
    std::filesystem::create_directory(fixture.Part(2));
    WriteBytes(fixture.Part(2) + "/mine", {4});
    const SplitBuildOutcome result = RunSplitBuild(fixture.state, fixture.trace.Reports());
    EXPECT_EQ(result.build.result.status, BuildStatus::UnableToWriteOutput);
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(ReadBytes(fixture.Part(1)), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadBytes(fixture.Part(2) + "/mine"), (Bytes{4}));
    EXPECT_EQ(testing::NamesIn(fixture.dir),
              (std::vector<std::string>{"KestrixMenu-1.gba", "KestrixMenu-2.gba", "kestrix.gba", "roms"}));
    ASSERT_FALSE(result.build.messages.empty());
    EXPECT_EQ(testing::ShownOf(result.build.messages.back()),
              (testing::Shown{"Error!",
                              "Unable To Put Output File In Place:\n" + fixture.Part(2) +
                                  " (it is a folder)\nThe Earlier Menu Roms Are As They Were",
                              MessageStyle::OkExclamation}));
}

// What a build stopped outright left: its staged parts go, and an old part that waited aside gets
// its name back; files of other names stay.
TEST(SplitBuild, StaleStagedPartsAreClearedAtTheStart) {
    SplitFixture fixture;
    fixture.Add("Alpha", 300000);
    // The first two names fit the pattern of this menu ROM's parts and go, even number 7, which
    // this build of one file does not use. The other two have another base name or no number, so
    // they are not the build's to remove.
    for (const char* name :
         {"KestrixMenu-1.gba.new", "KestrixMenu-7.gba.new", "Other-1.gba.new", "KestrixMenu-x.gba.new"})
        WriteBytes(fixture.dir.File(name), {9});
    // No KestrixMenu-3.gba exists, so the hidden file is the only copy of that old part and has to
    // be renamed back, not deleted.
    WriteBytes(fixture.dir.File(".KestrixMenu-3.gba.old"), {3});
    const SplitBuildOutcome result = RunSplitBuild(fixture.state, fixture.trace.Reports());
    ASSERT_EQ(result.build.result.status, BuildStatus::Written);
    EXPECT_EQ(testing::NamesIn(fixture.dir),
              (std::vector<std::string>{"KestrixMenu-1.gba", "KestrixMenu-3.gba", "KestrixMenu-x.gba.new",
                                        "Other-1.gba.new", "kestrix.gba", "roms"}));
    EXPECT_EQ(ReadBytes(fixture.dir.File("KestrixMenu-3.gba")), (Bytes{3}));
}

// Stopped by a signal while its second part is written, the build leaves the earlier set and no
// staged part.
TEST(SplitBuild, ASignalLeavesNoStagedPart) {
    SplitFixture fixture;
    fixture.Add("Alpha", 600000);
    fixture.Add("Beta", 600000);
    WriteBytes(fixture.Part(1), {1, 2, 3});
    const auto child = testing::RunInChild([&] {
        // The test runner may have left another disposition for the signal. This comes before the
        // cleanup is installed, as a reset afterwards would undo any handler set there.
        std::signal(SIGTERM, SIG_DFL);
        InstallTemporaryFileCleanup();
        int parts = 0;
        const Progress stopping{.stage =
                                    [&](JobStage stage) {
                                        // AddingRoms is reported once for each file, so the second
                                        // report comes while the second part is being written and
                                        // the first is already staged.
                                        if (stage == JobStage::AddingRoms && ++parts == 2) ::kill(::getpid(), SIGTERM);
                                    },
                                .percent = {}};
        (void)RunSplitBuild(fixture.state, stopping);
        return std::string("survived");
    });
    // The process must still end by the signal itself after the cleanup. The text "survived" is
    // reached only if the signal did not end it.
    EXPECT_EQ(child.signal, SIGTERM) << child.report;
    EXPECT_EQ(ReadBytes(fixture.Part(1)), (Bytes{1, 2, 3}));
    EXPECT_EQ(testing::NamesIn(fixture.dir), (std::vector<std::string>{"KestrixMenu-1.gba", "kestrix.gba", "roms"}));
}

// Killed while it puts its parts in place (after its first new part took its name, the others'
// old files hidden), the build leaves a record; the next start finishes the set: every new part in
// place and sound, the stale part of the earlier set gone, nothing hidden or staged left.
TEST(SplitBuild, AKilledSetIsFinishedAtTheNextStart) {
    // Covers each point of the exchange. The renames run in this order: old part 1 aside, old part
    // 2 aside, new part 1 in place, new part 2 in place. A stop after any of them must lead to the
    // same final set.
    for (const int after : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE("killed after rename " + std::to_string(after));
        SplitFixture fixture;
        fixture.Add("Alpha", 600000);
        fixture.Add("Beta", 600000);
        // The earlier parts begin with the emulator image, as real menu ROMs do, and there are
        // three of them, one more than the new build makes.
        Bytes earlier = fixture.emulator;
        earlier.resize(5000, 7);
        for (int number = 1; number <= 3; ++number) WriteBytes(fixture.Part(number), earlier);
        const auto child = testing::RunInChild([&] {
            (void)RunSplitBuild(fixture.state, {}, testing::KillingRename(after));
            return std::string("survived");
        });
        ASSERT_EQ(child.signal, SIGKILL) << child.report;
        // This holds even after 0 renames: the record has to be on disk before the first file is
        // moved, or a later start could not tell what the half-moved files belong to.
        EXPECT_TRUE(std::filesystem::exists(SplitRecordPath(fixture.state.programDir)));
        if (after == 3) {
            // As the kill left it: one new part to be seen.
            EXPECT_EQ(testing::NamesIn(fixture.dir),
                      (std::vector<std::string>{".KestrixMenu-1.gba.old", ".KestrixMenu-2.gba.old", "KestrixMenu-1.gba",
                                                "KestrixMenu-2.gba.new", "KestrixMenu-3.gba", "kestrix.gba", "roms",
                                                "tarvelw.spl"}));
        }

        // Needs the program directory alone: everything else comes from the record and the files
        // left there.
        const std::vector<Message> messages = FinishInterruptedSplitBuild(fixture.state.programDir);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(ShownOf(messages[0]),
                  (testing::Shown{"Rom Built",
                                  "An Interrupted Split Build Was Finished:\nKestrixMenu-1.gba\nKestrixMenu-2.gba",
                                  MessageStyle::OkInformation}));
        EXPECT_EQ(MessageText(messages[1]), "Parts Removed:\nKestrixMenu-3.gba");
        // Checked before PlainBuild below, which adds plain.gba to this directory. The record's
        // absence from the list shows that the work is closed.
        EXPECT_EQ(testing::NamesIn(fixture.dir),
                  (std::vector<std::string>{"KestrixMenu-1.gba", "KestrixMenu-2.gba", "kestrix.gba", "roms"}));
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(ReadBytes(fixture.Part(k + 1)), fixture.PlainBuild({k})) << k;
            const MenuRomContents rom = ReadMenuRom(fixture.Part(k + 1), {.emulatorImageLength = 1000});
            EXPECT_EQ(VerifyMenuRom(rom).kind, MenuRomFault::None) << k;
            EXPECT_EQ(rom.entries.size(), 1u) << k;
        }
        // With the record gone, a second start finds nothing to do and has nothing to say.
        EXPECT_TRUE(FinishInterruptedSplitBuild(fixture.state.programDir).empty());
    }
}

// A part that the record names is gone by the next start: the earlier set comes back whole.
TEST(SplitBuild, AKilledSetWithoutItsNewPartIsTakenBack) {
    SplitFixture fixture;
    fixture.Add("Alpha", 600000);
    fixture.Add("Beta", 600000);
    WriteBytes(fixture.Part(1), {1, 2, 3});
    WriteBytes(fixture.Part(2), {4, 5, 6});
    // After three renames both old parts are hidden, new part 1 has its name and new part 2 is
    // still staged.
    const auto child = testing::RunInChild([&] {
        (void)RunSplitBuild(fixture.state, {}, testing::KillingRename(3));
        return std::string("survived");
    });
    ASSERT_EQ(child.signal, SIGKILL) << child.report;
    // Without this file the new set cannot be completed, so the only whole set left is the earlier
    // one.
    std::filesystem::remove(fixture.Part(2) + ".new");
    const std::vector<Message> messages = FinishInterruptedSplitBuild(fixture.state.programDir);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        ShownOf(messages[0]),
        (testing::Shown{"Warning!", "An Interrupted Split Build Was Taken Back\nThe Earlier Menu Roms Are As They Were",
                        MessageStyle::OkExclamation}));
    // New part 1 was already in place, so taking the set back means replacing it with the hidden
    // old file, not just renaming the part that is absent.
    EXPECT_EQ(ReadBytes(fixture.Part(1)), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadBytes(fixture.Part(2)), (Bytes{4, 5, 6}));
    EXPECT_EQ(testing::NamesIn(fixture.dir),
              (std::vector<std::string>{"KestrixMenu-1.gba", "KestrixMenu-2.gba", "kestrix.gba", "roms"}));
}

}  // namespace
}  // namespace tarvelin
