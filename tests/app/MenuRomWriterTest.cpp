// The menu ROM writer: the header bytes, the copy rule, the menu numbers, the data sources, padding,
// the splash, failures, and what a run reports and returns, each output checked byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/AppState.h"
#include "app/JobTrace.h"
#include "app/Jobs.h"
#include "common/ReplacingFile.h"
#include "menurom/MenuRomWriter.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

using testing::Append;
using testing::Bytes;
using testing::ExpectedHeader;
using testing::InesImage;
using testing::JobTrace;
using testing::ReadBytes;
using testing::RoundUp4;
using testing::ShownLines;
using testing::ShownOf;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteZip;

// What the copy rule writes for a file: nothing for 3 bytes or less, the exact bytes up to 4096,
// beyond that the bytes followed by zeros up to a multiple of 4.
Bytes Copied(Bytes file) {
    // The three branches meet at the edges: 3 bytes give an empty result, 4095 and 4096 bytes come
    // back unchanged, 4097 and 4099 both become 4100. A file of 5 bytes stays at 5, so this rule
    // alone does not make small files a multiple of 4; ROM data after a header is filled by a
    // different rule, as OneEntryOutput shows.
    if (file.size() <= 3) return {};
    if (file.size() > 4096) file.resize(RoundUp4(file.size()), 0);
    return file;
}

// One complete program folder with settings, a catalogue and an emulator image. Tests that loop
// over cases make a new one for each case, so entries, settings and output files of one case
// cannot reach the next.
struct BuildFixture {
    // Declared before state, whose initializer calls dir.Dir(): members are initialized in the
    // order they are declared, so moving this below state would read a folder that is not yet
    // constructed.
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    JobTrace trace;
    BuildOutcome outcome;
    // At 1000 bytes the image is below 4096 and a multiple of 4, so the copy rule leaves it as it
    // is and an expected output can begin with these bytes directly. A test that assigns another
    // image must also write it to settings.kestrix again, because the constructor has already
    // written this one.
    Bytes emulator = InesImage(1000, 99);

    BuildFixture() {
        std::filesystem::create_directory(dir.Path() / "roms");
        // The closing slash is needed, since Rom() joins the folder and the file name without
        // adding one.
        state.settings.rompath = dir.Dir() + "roms/";
        WriteBytes(state.settings.kestrix, emulator);
    }
    std::string Rom(const std::string& name) const { return state.settings.rompath + name; }
    // A catalogue entry as a scan of the file would leave it.
    RomEntry& Add(const std::string& fileName, const std::string& title, uint32_t size, uint32_t excluded = 0) {
        // Makes the entry without touching the disk, so a test can list a file that is missing or
        // holds something unexpected. The reference returned is to the entry inside the catalogue,
        // so flags set through it reach the build. Finish with it before adding another entry,
        // because growing a container such as a vector can move its elements.
        RomEntry entry;
        entry.fileName = fileName;
        entry.current.title = title;
        entry.current.size = size;
        entry.current.excluded = excluded;
        state.catalogue.entries.push_back(entry);
        return state.catalogue.entries.back();
    }
    RomEntry& AddPlain(const std::string& fileName, const std::string& title, const Bytes& image) {
        // The file gets the image at its exact length while the entry gets the rounded size: 301
        // bytes on disk are listed as 304.
        WriteBytes(Rom(fileName), image);
        RomEntry& entry = Add(fileName, title, RoundUp4(image.size()));
        entry.crc = ScannedCrc(image);
        entry.header = testing::ScannedHeader(image);
        return entry;
    }
    // An entry for an archive that already holds image as its first member.
    RomEntry& AddZipped(const std::string& fileName, const std::string& title, const Bytes& image) {
        // Size, CRC and header all describe the unpacked image, not the archive. The caller writes
        // the archive itself, which lets a test damage it while the entry keeps the values of a
        // good scan.
        RomEntry& entry = Add(fileName, title, RoundUp4(image.size()));
        entry.crc = ScannedCrc(image);
        entry.header = testing::ScannedHeader(image);
        return entry;
    }
    // The CRC that a scan gives an image, plain or zipped: of everything after its header, without
    // the filler to a multiple of 4.
    static uint32_t ScannedCrc(const Bytes& image) {
        // An image of 16 bytes or less has nothing after its header, so it gets 0. The test also
        // keeps begin() + 16 from pointing past the end of a shorter image.
        return image.size() <= 16 ? 0 : testing::ZlibCrc(Bytes(image.begin() + 16, image.end()));
    }
    // What a build of one entry of image puts out: the emulator image and, when the entry is written,
    // its header and the image zero-filled to a multiple of 4.
    Bytes OneEntryOutput(const std::string& title, Bytes image, bool written) const {
        Bytes output = emulator;
        // An entry that is not written leaves no trace at all: no header and no filler, just the
        // emulator image.
        if (!written) return output;
        // Filling comes before the header is made, so the size in the header counts the filler.
        // For a 301-byte image the output is 1000 + 48 + 304 = 1352 bytes.
        image.resize(RoundUp4(image.size()), 0);
        Append(output, ExpectedHeader(title, static_cast<uint32_t>(image.size())));
        Append(output, image);
        return output;
    }
    // Runs the build through the same two steps as the program and keeps the outcome for later
    // checks. It expects success, so tests of failed or stopped builds call RunBuild themselves.
    // The check is an EXPECT because a googletest ASSERT cannot be used in a function that returns
    // a value.
    Bytes Build() {
        outcome = RunBuild(state, trace.Reports());
        ApplyBuildOutcome(state, outcome);  // as the faces do
        EXPECT_EQ(outcome.result.status, BuildStatus::Written);
        return ReadBytes(state.settings.romfile);
    }
};

TEST(MenuRomWriter, HeaderIsTheCutMenuLineAndFourLittleEndianWords) {
    Settings settings;
    settings.number = 1;
    RomEntry entry;
    entry.current.title = "Alpha";
    entry.current.size = 40980;
    entry.current.flags = 0x25;
    entry.current.follow = 0x12345678;
    // The 48 bytes are 32 of text, then the size at offset 32, the flags at 36, the follow value
    // at 40 and a zero word at 44. Each word has its low byte first: 40980 is 0xA014 and is stored
    // as 14 A0 00 00.
    const Bytes expected = {'1',  '2',  '.', ' ', 'A',  'l', 'p', 'h', 'a',  0,    0,    0,    0, 0, 0, 0,
                            0,    0,    0,   0,   0,    0,   0,   0,   0,    0,    0,    0,    0, 0, 0, 0,
                            0x14, 0xA0, 0,   0,   0x25, 0,   0,   0,   0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0};
    const auto header = MenuRomHeader(entry, 12, MenuLineStyle::Of(settings));
    EXPECT_EQ(Bytes(header.begin(), header.end()), expected);

    // A menu line longer than 31 characters keeps its first 31 and a terminating zero.
    settings.showsmall = 1;
    entry.current.title = "A Title Far Too Long For The Menu Header";
    const auto cut = MenuRomHeader(entry, 7, MenuLineStyle::Of(settings));
    // The prefix "* 7. " takes 5 of the 31 characters, which leaves 26 for the title. Reading the
    // bytes as a C string relies on the terminating zero inside the header.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.data())), "* 7. A Title Far Too Long For T");
    EXPECT_EQ(cut[31], 0);
}

// The number before a title of 30 bytes of kana pushes the line past 31 bytes: the header keeps the
// characters that fit whole, as every title is cut, and zeros after them.
TEST(MenuRomWriter, HeaderCutsTheNumberedLineBeforeACharacter) {
    Settings settings;
    settings.number = 1;
    RomEntry entry;
    entry.current.size = 16400;
    // Each character is 3 bytes. "2. " and ten of them make 33 bytes, while nine make 30 and fit.
    // A cut at exactly 31 bytes would keep the first byte of the tenth character and leave invalid
    // UTF-8.
    for (int i = 0; i < 10; ++i) entry.current.title += "\xE3\x83\x86";
    Bytes expected = {'2', '.', ' '};
    for (int i = 0; i < 9; ++i) Append(expected, {0xE3, 0x83, 0x86});
    // Filling to 32 first puts the size word at its fixed offset; the second resize supplies the
    // zero flags, follow value and last word.
    expected.resize(32, 0);
    testing::AppendLe32(expected, 16400);
    expected.resize(48, 0);
    const auto header = MenuRomHeader(entry, 2, MenuLineStyle::Of(settings));
    EXPECT_EQ(Bytes(header.begin(), header.end()), expected);
}

TEST(MenuRomWriter, CopyRuleWritesTheFirstChunkExactAndRoundsTheRestUpToFour) {
    // The lengths sit on both sides of each limit in the rule: 3 and 4 for the smallest file
    // written, 4096 and 4097 for the end of the exact part. With 0 and 3 the output is an empty
    // file, and Build() still expects the status Written.
    for (const std::size_t length : {0, 3, 4, 5, 4095, 4096, 4097, 4099, 40977}) {
        SCOPED_TRACE(length);
        BuildFixture f;
        f.emulator = InesImage(length, 7);
        WriteBytes(f.state.settings.kestrix, f.emulator);
        EXPECT_EQ(f.Build(), Copied(f.emulator));
    }
}

TEST(MenuRomWriter, RomDataFollowsItsHeaderZeroFilledToTheHeadersSize) {
    // dataLength is the number of bytes expected behind the header. Compare it with the copy rule
    // for the emulator image: there 301 and 4095 bytes stay as they are, here they become 304 and
    // 4096.
    struct Case {
        std::size_t length;
        std::size_t dataLength;
    };
    // Small ROMs too are filled to their header's size, or every later header would be misplaced.
    // The last is a file too large to be held in memory, which is copied from the file instead.
    for (const Case c : {Case{4, 4}, Case{301, 304}, Case{4095, 4096}, Case{4096, 4096}, Case{4097, 4100},
                         Case{40976, 40976}, Case{40977, 40980}, Case{(16u << 20) + 5, (16u << 20) + 8}}) {
        SCOPED_TRACE(c.length);
        BuildFixture f;
        const Bytes image = InesImage(c.length, 3);
        f.AddPlain("game.nes", "Game", image);
        Bytes expected = f.emulator;
        Append(expected, ExpectedHeader("Game", RoundUp4(c.length)));
        Bytes data = image;
        // The filler has to be zeros, not leftovers of a read buffer, so the comparison covers
        // these bytes too.
        data.resize(c.dataLength, 0);
        Append(expected, data);
        EXPECT_EQ(f.Build(), expected);
    }
}

TEST(MenuRomWriter, WholeOutputWithSplashPlainAndZippedRoms) {
    BuildFixture f;
    f.state.settings.usesplash = 1;
    f.state.settings.number = 1;
    // With this option the two menu lines differ in their first two characters: the 200004-byte
    // ROM gets two spaces and the 5004-byte one gets "* ".
    f.state.settings.showsmall = 1;
    const Bytes splash = InesImage(76800, 42);
    WriteBytes(f.state.settings.splashfile, splash);
    const Bytes alpha = InesImage(200001, 1), beta = InesImage(5001, 2);
    // The reference is used up before the next entry is added, as a further entry may move this
    // one.
    RomEntry& a = f.AddPlain("alpha.nes", "Alpha", alpha);
    a.current.flags = 1 | 32;
    a.current.follow = 0x7E0010;
    testing::WriteZippedRom(f.Rom("beta.zip"), "beta.nes", beta);
    f.AddZipped("beta.zip", "Beta", beta).current.flags = 4;

    // The first header lies at 1000 + 76800 = 77800, the second at 77800 + 48 + 200004 = 277852,
    // and the file ends at 277852 + 48 + 5004 = 282904. A wrong length anywhere shifts everything
    // after it, which the comparison of the whole file catches.
    Bytes expected = f.emulator;
    Append(expected, splash);
    Append(expected, ExpectedHeader("  1. Alpha", 200004, 33, 0x7E0010));
    Append(expected, alpha);
    Append(expected, {0, 0, 0});
    Append(expected, ExpectedHeader("* 2. Beta", 5004, 4));
    Append(expected, beta);
    Append(expected, {0, 0, 0});
    EXPECT_EQ(f.Build(), expected);
}

// Numbers are tested through the entry after the one left out. Gamma is "2." when Beta was already
// out of the menu before the build, and "3." when the build itself finds that Beta cannot be
// written. In both cases Beta puts no bytes into the output.
TEST(MenuRomWriter, ExcludedAndNoRomEntriesUseNoNumberAndUnwrittenOnesUseOneUp) {
    const Bytes gamma = InesImage(64, 3), alpha = InesImage(64, 1);
    struct Case {
        const char* name;
        // Called between adding Alpha and adding Gamma, so it must add exactly one entry for Beta
        // to be the second of three.
        std::function<void(BuildFixture&)> addBeta;
        const char* gammaLine;
    };
    const Case cases[] = {
        {"excluded", [](BuildFixture& f) { f.AddPlain("beta.nes", "Beta", InesImage(64, 2)).current.excluded = 1; },
         "2. Gamma"},
        // The scan found no iNES image in it: left out as an excluded one is.
        {"no ROM at the scan",
         [](BuildFixture& f) { f.AddPlain("beta.nes", "Beta", testing::TextBytes("not a rom at all")).notInes = true; },
         "2. Gamma"},
        {"no iNES magic",
         [](BuildFixture& f) { f.AddPlain("beta.nes", "Beta", testing::TextBytes("not a rom at all")); }, "3. Gamma"},
        // Two bytes of "NE" after an image that began with the magic: only this entry's bytes count.
        {"too short", [](BuildFixture& f) { f.AddPlain("beta.nes", "Beta", testing::TextBytes("NE")); }, "3. Gamma"},
        {"missing file", [](BuildFixture& f) { f.Add("beta.nes", "Beta", 64); }, "3. Gamma"},
        {"zip member without magic",
         [](BuildFixture& f) {
             // The archive is sound and the listed size, 20, is the length of the text, so the
             // missing magic is what keeps the entry out.
             testing::WriteZippedRom(f.Rom("beta.zip"), "beta.nes", testing::TextBytes("plain text, no magic"));
             f.Add("beta.zip", "Beta", 20);
         },
         "3. Gamma"},
        {"not an archive",
         [](BuildFixture& f) {
             // A good image under an archive's name: the writer goes by the name and does not fall
             // back to reading the file as a plain ROM.
             WriteBytes(f.Rom("beta.zip"), InesImage(64, 2));
             f.Add("beta.zip", "Beta", 64);
         },
         "3. Gamma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        f.state.settings.number = 1;
        f.AddPlain("alpha.nes", "Alpha", alpha);
        c.addBeta(f);
        f.AddPlain("gamma.nes", "Gamma", gamma);
        Bytes expected = f.emulator;
        Append(expected, ExpectedHeader("1. Alpha", 64));
        Append(expected, alpha);
        Append(expected, ExpectedHeader(c.gammaLine, 64));
        Append(expected, gamma);
        EXPECT_EQ(f.Build(), expected);
    }
}

TEST(MenuRomWriter, NameDecidesBetweenPlainFileAndArchive) {
    const Bytes image = InesImage(301, 4);
    struct Case {
        const char* fileName;
        bool zipped;  // what the file holds
        bool written;
    };
    // Names ending in .nes, in any mix of capitals, are read as plain images; the other names
    // here, even one with no extension, are opened as zip archives. The last extension counts, so
    // "g.nes.zip" is an archive. A zip named "g.nes" is read as it stands and begins with the zip
    // signature instead of the iNES magic, so it is left out.
    const Case cases[] = {
        {"g.nes", false, true},    {"g.NES", false, true}, {"g.Nes", false, true}, {"g.zip", true, true},
        {"g.nes.zip", true, true}, {"g.bin", true, true},  {"g", true, true},      {"g.bin", false, false},
        {"g.zip", false, false},   {"g.nes", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + (c.zipped ? " zipped" : " plain"));
        BuildFixture f;
        if (c.zipped) {
            testing::WriteZippedRom(f.Rom(c.fileName), "inner.nes", image);
        } else {
            WriteBytes(f.Rom(c.fileName), image);
        }
        // Add is used instead of AddPlain, which would overwrite the file with the plain image.
        // Size, CRC and header match the image in every case, so a refusal can come only from the
        // name and the contents not fitting together.
        RomEntry& entry = f.Add(c.fileName, "G", 304);
        entry.crc = BuildFixture::ScannedCrc(image);
        entry.header = testing::ScannedHeader(image);
        EXPECT_EQ(f.Build(), f.OneEntryOutput("G", image, c.written));
    }
}

TEST(MenuRomWriter, ArchiveMemberMustBeReadInFull) {
    const Bytes image = InesImage(6001, 5);
    struct Case {
        const char* name;
        // The declared fields make the archive's directory disagree with the data: 7000 bytes are
        // promised where 6001 exist, or a CRC is given that the data does not have.
        testing::ZipMemberFixture member;
        bool written;
    };
    // The member's name plays no part, so "readme.txt" is accepted for its contents. The size case
    // is one byte over the limit, 67108865. A refused member gives no partial entry: the output is
    // the emulator image alone.
    const Case cases[] = {
        {"first member of any name", {.name = "readme.txt", .data = image}, true},
        {"stored", {.name = "g.nes", .data = image, .deflate = false}, true},
        {"declared over 64 MiB", {.name = "g.nes", .data = image, .declaredSize = (64u << 20) + 1}, false},
        {"shorter than declared", {.name = "g.nes", .data = image, .declaredSize = 7000}, false},
        {"bad CRC", {.name = "g.nes", .data = image, .declaredCrc = 0xDEADBEEF}, false},
        {"encrypted", {.name = "g.nes", .data = image, .password = "secret"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        WriteZip(f.Rom("g.zip"), {c.member});
        f.AddZipped("g.zip", "G", image);
        EXPECT_EQ(f.Build(), f.OneEntryOutput("G", image, c.written));
    }
}

TEST(MenuRomWriter, SevenZipArchiveIsWrittenAsItsZipForm) {
    const Bytes image = InesImage(6001, 5);
    // The member is stored without compression so that changing one byte changes just the data. In
    // a compressed member the same change could break the decoder first, and the CRC check would
    // not be what is tested. Byte 3000 lies well inside the 6001 bytes of the image.
    Bytes damaged = testing::SevenZippedRomBytes("g.nes", image, "store");
    damaged[32 + 3000] ^= 0xFF;  // a stored member's bytes follow the 32-byte signature header
    struct Case {
        const char* name;
        const char* fileName;
        Bytes archive;
        bool written;
    };
    // The extension picks the archive reader, again without regard to capitals, and the contents
    // must then be of that format. The two swapped cases hold good archives and are still left
    // out.
    const Case cases[] = {
        {"7z", "g.7z", testing::SevenZippedRomBytes("g.nes", image), true},
        {"7z in capitals", "g.7Z", testing::SevenZippedRomBytes("g.nes", image, "deflate"), true},
        {"zip", "g.zip", testing::ZippedRomBytes("g.nes", image), true},
        {"a zip named .7z", "g.7z", testing::ZippedRomBytes("g.nes", image), false},
        {"a 7z named .zip", "g.zip", testing::SevenZippedRomBytes("g.nes", image), false},
        {"a 7z member with a bad CRC", "g.7z", damaged, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        WriteBytes(f.Rom(c.fileName), c.archive);
        f.AddZipped(c.fileName, "G", image);
        EXPECT_EQ(f.Build(), f.OneEntryOutput("G", image, c.written));
    }
}

// A length that is already a power of two goes to the next one, so 4096 becomes 8192 and padding
// adds at least one byte to any output. Even the empty output grows, to 1 byte.
TEST(MenuRomWriter, PaddingReachesTheNextPowerOfTwoStrictlyAbove) {
    struct Case {
        std::size_t length, padded;
    };
    for (const Case c : {Case{0, 1}, Case{4, 8}, Case{3000, 4096}, Case{4096, 8192}, Case{4097, 8192},
                         Case{3000000, 4194304}, Case{4194304, 8388608}, Case{4194305, 8388608}}) {
        SCOPED_TRACE(c.length);
        BuildFixture f;
        f.state.settings.padsize = 1;
        f.emulator = InesImage(c.length, 8);
        WriteBytes(f.state.settings.kestrix, f.emulator);
        // The copy rule comes first and padding works on its result: 4097 bytes are written as
        // 4100 and then filled to 8192.
        Bytes expected = Copied(f.emulator);
        expected.resize(c.padded, 0);
        EXPECT_EQ(f.Build(), expected);
        EXPECT_EQ(f.trace.stages.back(), JobStage::Padding);
    }
}

TEST(MenuRomWriter, MissingOrWrongLengthSplashIsLeftOutAndSwitchedOff) {
    struct Case {
        const char* name;
        // No value means that no file is made, which differs from a file of length 0: the missing
        // file is passed over without a warning, the empty one is reported with its length.
        std::optional<std::size_t> splashLength;
        std::vector<std::string> messages;
    };
    // Any length but one screen's would move every header behind it.
    const Case cases[] = {
        {"missing", std::nullopt, {"Rom Built Done!"}},
        {"one byte short",
         76799,
         {"Warning! Splash File Left Out: It Is 76799 Bytes Long, Not 76800", "Rom Built Done!"}},
        {"twice as long",
         153600,
         {"Warning! Splash File Left Out: It Is 153600 Bytes Long, Not 76800", "Rom Built Done!"}},
        {"empty", 0, {"Warning! Splash File Left Out: It Is 0 Bytes Long, Not 76800", "Rom Built Done!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        f.state.settings.usesplash = 1;
        if (c.splashLength) WriteBytes(f.state.settings.splashfile, Bytes(*c.splashLength, 7));
        const Bytes image = InesImage(64);
        f.AddPlain("a.nes", "A", image);
        Bytes expected = f.emulator;
        Append(expected, ExpectedHeader("A", 64));
        Append(expected, image);
        EXPECT_EQ(f.Build(), expected);
        EXPECT_TRUE(f.outcome.splashOff);
        // The change arrives here through ApplyBuildOutcome, which Build() calls after the run.
        EXPECT_EQ(f.state.settings.usesplash, 0);
        EXPECT_EQ(ShownLines(f.outcome.messages), c.messages);
        // The list is shown again once the warning is read: the splash has gone from its totals.
        EXPECT_TRUE(f.outcome.refreshesList);
        // The number of messages shown before the list is refreshed: 0 when "Rom Built Done!" is
        // the sole message, 1 when a warning comes before it.
        EXPECT_EQ(f.outcome.listAfter, c.messages.size() - 1);
    }
}

TEST(MenuRomWriter, EmptyAndAllExcludedCataloguesGiveTheImageAndSplash) {
    for (const bool allExcluded : {false, true}) {
        SCOPED_TRACE(allExcluded);
        BuildFixture f;
        f.state.settings.usesplash = 1;
        const Bytes splash = InesImage(76800, 6);
        WriteBytes(f.state.settings.splashfile, splash);
        if (allExcluded) {
            f.AddPlain("a.nes", "A", InesImage(64)).current.excluded = 1;
            f.AddPlain("b.nes", "B", InesImage(64)).current.excluded = 1;
        }
        // No header may appear in either case, so the output ends with the splash, at 77800 bytes.
        Bytes expected = f.emulator;
        Append(expected, splash);
        EXPECT_EQ(f.Build(), expected);
        // With no entry at all the bar is not moved.
        EXPECT_EQ(f.trace.LastPercent(), allExcluded ? 100 : -1);
    }
}

TEST(MenuRomWriter, ARunReportsItsStagesAndPercentThenShowsTheListAndDone) {
    BuildFixture f;
    f.state.settings.padsize = 1;
    f.state.emulatorImageSize = 1000;
    for (const char* name : {"a.nes", "b.nes", "c.nes"}) f.AddPlain(name, name, InesImage(64));
    f.Build();
    // The first stage, "Adding KTRX Rom", is the face's to show as it starts the build.
    EXPECT_EQ(f.trace.stages, (std::vector<JobStage>{JobStage::AddingRoms, JobStage::Padding}));
    // Percentages are cut to whole numbers, not rounded: two of three entries give 66. The last
    // entry gives exactly 100.
    EXPECT_EQ(f.trace.percents, (std::vector<int>{33, 66, 100}));
    ASSERT_EQ(f.outcome.messages.size(), 1u);
    EXPECT_EQ(ShownOf(f.outcome.messages[0]), (testing::Shown{"Rom Built", "Done!", MessageStyle::OkExclamation}));
    EXPECT_TRUE(f.outcome.refreshesList);
    EXPECT_EQ(f.outcome.listAfter, 0u);
    const ListSnapshot list = Snapshot(f.state);
    // The output is 1000 + 3 * (48 + 64) = 1336 bytes, which is 0.01 mbit, and padding takes it to
    // 2048 bytes, which is 0.02.
    EXPECT_EQ(list.totals.countText + " " + list.totals.sizeText + list.totals.unitText, "3 0.01/0.02 mbit");
    EXPECT_EQ(list.selected, 0);
}

// Files in dir other than the ones named.
std::vector<std::string> OtherFiles(const std::filesystem::path& dir, const std::vector<std::string>& known) {
    // Used to show that a failed or stopped build leaves no temporary file beside the output. It
    // looks at one level of the folder, so files inside "roms" are not listed. The order of the
    // result is unspecified, which does not matter while callers expect it to be empty.
    std::vector<std::string> others;
    for (const auto& item : std::filesystem::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
}

TEST(MenuRomWriter, FailuresAreReportedAndLeaveAnEarlierOutputUntouched) {
    struct Case {
        const char* name;
        // Runs after the earlier output and the ROM are in place, so it can take away or redirect
        // what the fixture set up.
        std::function<void(BuildFixture&)> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"output folder missing", [](BuildFixture& f) { f.state.settings.romfile = f.dir.Dir() + "missing/out.gba"; },
         "Unable To Open Output File"},
        {"emulator image missing", [](BuildFixture& f) { std::filesystem::remove(f.state.settings.kestrix); },
         "Kestrix Rom Not Found"},
        {"emulator image is a FIFO that nobody writes",
         [](BuildFixture& f) {
             // The name has to be free first, as mkfifo fails on an existing file. Opening a FIFO
             // for reading normally blocks until someone opens it for writing, so a build that
             // simply opened the image would hang here instead of reporting it.
             std::filesystem::remove(f.state.settings.kestrix);
             ASSERT_EQ(mkfifo(f.state.settings.kestrix.c_str(), 0600), 0);
         },
         "Kestrix Rom Not Found"},
    };
    const Bytes earlier = testing::TextBytes("an earlier menu rom");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        WriteBytes(f.state.settings.romfile, earlier);
        f.AddPlain("a.nes", "A", InesImage(64));
        c.arrange(f);
        // Passing no reports at all also checks that a run works without anyone listening.
        const BuildOutcome outcome = RunBuild(f.state, {});
        EXPECT_NE(outcome.result.status, BuildStatus::Written);
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(ShownOf(outcome.messages[0]), (testing::Shown{"Error!", c.message, MessageStyle::OkExclamation}));
        // Nothing was written, so the list stays as it is.
        EXPECT_FALSE(outcome.refreshesList);
        // Read by its fixed name, because the first case has pointed settings.romfile at another
        // folder.
        EXPECT_EQ(ReadBytes(f.dir.File("KestrixMenu.gba")), earlier);
        EXPECT_EQ(OtherFiles(f.dir.Path(), {"KestrixMenu.gba", "kestrix.gba", "roms"}), std::vector<std::string>{});
    }
}

TEST(MenuRomWriter, WriteErrorPartWayLeavesTheEarlierOutput) {
    BuildFixture f;
    const Bytes earlier = testing::TextBytes("an earlier menu rom");
    WriteBytes(f.state.settings.romfile, earlier);
    // Written before the limit is set, since the limit would also apply to the test's own files.
    // At 300000 bytes the ROM makes the output cross 100000 bytes while its data is being copied.
    f.AddPlain("a.nes", "A", InesImage(300000));
    // No file of this process may grow past 100000 bytes while the build runs.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG instead,
    // and that is the error the build has to report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // The soft limit alone is lowered. An unprivileged process cannot raise a hard limit again, so
    // lowering that one would leave every later test limited.
    limited.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const BuildOutcome outcome = RunBuild(f.state, {});
    const bool built = outcome.result.status == BuildStatus::Written;
    // Limit and handler are put back before the first check, so that anything the test program
    // writes about a failure is not cut short as well.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(built);
    EXPECT_EQ(ShownLines(outcome.messages), std::vector<std::string>{"Error! Unable To Write Output File"});
    EXPECT_EQ(ReadBytes(f.state.settings.romfile), earlier);
    EXPECT_EQ(OtherFiles(f.dir.Path(), {"KestrixMenu.gba", "kestrix.gba", "roms"}), std::vector<std::string>{});
}

TEST(MenuRomWriter, AStoppedBuildLeavesTheEarlierOutputAndTellsNothing) {
    // The flag is set from the build's own reports, at a chosen point: the build stops before what
    // comes next.
    struct Case {
        const char* name;
        int stopAtPercent;  // -1: at the padding stage
        std::vector<int> percents;
    };
    const Case cases[] = {
        {"before the first ROM", 0, {}},
        {"after two of four ROMs", 50, {25, 50}},
        {"while padding", -1, {25, 50, 75, 100}},
    };
    const Bytes earlier = testing::TextBytes("an earlier menu rom");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        // Without padding the build would not reach the Padding stage, and the last case would
        // have no point at which to stop.
        f.state.settings.padsize = 1;
        WriteBytes(f.state.settings.romfile, earlier);
        for (const char* name : {"a.nes", "b.nes", "c.nes", "d.nes"}) f.AddPlain(name, name, InesImage(3000));
        std::atomic_bool halted{false};
        Progress progress = f.trace.Reports();
        // The recording callbacks are copied out before they are replaced. The new ones call the
        // copies, so the trace still gets every report; calling progress.stage from inside its own
        // replacement would recurse without end.
        const auto percent = progress.percent;
        const auto stage = progress.stage;
        progress.stage = [&](JobStage reached) {
            stage(reached);
            // Stopping at 0 hangs on the AddingRoms stage because no percentage of 0 is reported:
            // the first is 25, after the first of four ROMs.
            if ((c.stopAtPercent == 0 && reached == JobStage::AddingRoms) ||
                (c.stopAtPercent < 0 && reached == JobStage::Padding))
                halted = true;
        };
        progress.percent = [&](int reached) {
            percent(reached);
            if (reached == c.stopAtPercent) halted = true;
        };
        // The build gets the address of the flag, so the flag must outlive the run. Set during the
        // report of 50, it stops the build before the third ROM, and 75 is not reported.
        progress.halted = &halted;
        const BuildOutcome outcome = RunBuild(f.state, progress);
        EXPECT_EQ(outcome.result.status, BuildStatus::Stopped);
        EXPECT_EQ(f.trace.percents, c.percents);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_FALSE(outcome.refreshesList);
        EXPECT_EQ(ReadBytes(f.state.settings.romfile), earlier);
        EXPECT_EQ(OtherFiles(f.dir.Path(), {"KestrixMenu.gba", "kestrix.gba", "roms"}), std::vector<std::string>{});
    }
}

TEST(MenuRomWriter, ResultNamesTheEntriesAndTheSplashLeftOut) {
    BuildFixture f;
    const Bytes alpha = InesImage(100, 1);
    f.AddPlain("a.nes", "Alpha", alpha);
    f.AddPlain("b.nes", "Broken", Bytes(200, 'x'));  // no iNES magic
    f.AddPlain("c.nes", "Left", InesImage(100, 3));
    f.state.catalogue.entries.back().current.excluded = 1;
    f.Add("d.nes", "Gone", 100);  // listed, but the file is not there
    f.state.settings.usesplash = 1;
    f.state.settings.splashfile = f.dir.File("missing.raw");
    std::vector<BuildStage> stages;
    std::vector<int> percents;
    // Calls the writer without RunBuild around it, so the plain result can be checked before it is
    // turned into messages.
    const BuildResult result = WriteMenuRom(f.state.catalogue, BuildRequest::Of(f.state.settings),
                                            {.stage = [&](BuildStage stage) { stages.push_back(stage); },
                                             .percent = [&](int p) { percents.push_back(p); }});
    BuildResult expected;
    expected.status = BuildStatus::Written;
    expected.splash = SplashOutcome::Missing;
    // The numbers are positions in the catalogue counted from 0. Entry 2 is missing from the list
    // because it was excluded by choice, and left-out entries do not change the status from
    // Written.
    expected.leftOut = {{1, EntryOutcome::NotAnImage}, {3, EntryOutcome::Unreadable}};
    EXPECT_EQ(result, expected);
    EXPECT_EQ(stages, std::vector<BuildStage>{BuildStage::AddingRoms});
    EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));
    // The writer leaves the settings alone; the face switches the splash off, as the outcome says.
    EXPECT_EQ(f.state.settings.usesplash, 1);
    Bytes written = f.emulator;
    Append(written, ExpectedHeader("Alpha", RoundUp4(alpha.size()), 0, 0));
    // The copy rule can stand in for the ROM filler here because 100 is already a multiple of 4.
    // With 101 bytes it would add nothing, while ROM data is filled to 104.
    Append(written, Copied(alpha));
    EXPECT_EQ(ReadBytes(f.state.settings.romfile), written);
}

TEST(MenuRomWriter, FailuresBeforeWritingLeaveNothing) {
    struct Case {
        const char* name;
        bool outputInMissingFolder, emulatorMissing;
        BuildStatus status;
    };
    const Case cases[] = {
        {"output folder missing", true, false, BuildStatus::UnableToOpenOutput},
        {"emulator image missing", false, true, BuildStatus::EmulatorImageNotFound},
    };
    for (const Case& c : cases) {
        BuildFixture f;
        f.AddPlain("a.nes", "Alpha", InesImage(100, 1));
        if (c.outputInMissingFolder) f.state.settings.romfile = f.dir.File("missing/out.gba");
        if (c.emulatorMissing) std::filesystem::remove(f.state.settings.kestrix);
        const BuildResult result = WriteMenuRom(f.state.catalogue, BuildRequest::Of(f.state.settings));
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_TRUE(result.leftOut.empty()) << c.name;
        // No earlier output exists in this test, so a file at this path could only have come from
        // the failed build.
        EXPECT_FALSE(std::filesystem::exists(f.state.settings.romfile)) << c.name;
    }
}

#ifdef __GLIBC__
// A file that gives its bytes in reads of at most 1000 and fails once `good` of them are read.
struct FailingSource {
    Bytes bytes;
    // good is the number of bytes that can be read before the error, at is the position reached so
    // far. A value of good beyond the length means that the error does not occur.
    std::size_t good, at = 0;
};

std::FILE* OpenFailingPartWay(FailingSource& source) {
    // The other callbacks stay null, so the stream can be read but closing it does nothing to the
    // source, which the caller owns and must keep alive until fclose.
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* to, std::size_t size) -> ssize_t {
        auto& from = *static_cast<FailingSource*>(cookie);
        // The end is tested before the failure, so a source whose bytes have all been read reports
        // a normal end of file even if good is equal to its length.
        if (from.at == from.bytes.size()) return 0;
        if (from.at >= from.good) {
            errno = EIO;
            return -1;
        }
        // Neither subtraction can wrap, because the two tests above have shown that at is below
        // both limits. The cap of 1000 forces short reads, so a copy that takes a short read for
        // the end of the file would stop too early.
        const std::size_t n = std::min({size, from.good - from.at, from.bytes.size() - from.at, std::size_t{1000}});
        std::memcpy(to, from.bytes.data() + from.at, n);
        from.at += n;
        return static_cast<ssize_t>(n);
    };
    return fopencookie(&source, "rb", io);
}

TEST(MenuRomWriter, CopyingTellsOfAFileThatFailsPartWay) {
    struct Case {
        const char* name;
        std::size_t length, good;
        bool read;
    };
    // A limit of 1 << 30 lies far beyond the data, so the first case ends normally. The other two
    // fail after some bytes and before the first one.
    const Case cases[] = {
        {"read whole", 10000, std::size_t{1} << 30, true},
        {"fails after 5000 of 10000 bytes", 10000, 5000, false},
        {"fails at once", 10000, 0, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        FailingSource source{InesImage(c.length - 16, 7), c.good};
        std::FILE* file = OpenFailingPartWay(source);
        ASSERT_NE(file, nullptr);
        ReplacingFile output(dir.File("out.bin"));
        ASSERT_TRUE(output.Open());
        std::vector<uint8_t> buffer(4096);
        // A stdio read returns a short count both at the end of a file and on an error, so the
        // copy has to tell the two apart to return false here.
        EXPECT_EQ(CopyWholeFile(file, buffer, output), c.read) << c.name;
        std::fclose(file);
        // The copy neither commits nor discards the output; that is left to its caller. The commit
        // succeeds even after a failed copy, which is why callers must look at the returned value
        // first.
        ASSERT_TRUE(output.Commit());
        if (c.read) {
            EXPECT_EQ(ReadBytes(dir.File("out.bin")), Copied(source.bytes)) << c.name;
        }
    }
}
#endif

#ifdef __linux__
// An emulator image whose reading fails (the kernel refuses to read this file's first bytes) would
// have gone into the menu ROM short, every header behind it misplaced.
TEST(MenuRomWriter, AnEmulatorImageThatCannotBeReadWritesNothing) {
    BuildFixture f;
    f.AddPlain("a.nes", "Alpha", InesImage(100, 1));
    const Bytes earlier = {'o', 'l', 'd'};
    WriteBytes(f.state.settings.romfile, earlier);
    // This file can be opened, but reading from its start fails because address 0 is not mapped.
    // The error therefore comes from the read and not from the open, a different path from that of
    // a missing image.
    f.state.settings.kestrix = "/proc/self/mem";
    const BuildResult result = WriteMenuRom(f.state.catalogue, BuildRequest::Of(f.state.settings));
    // A read error has the same status as a missing image, and the output written earlier stays in
    // place.
    EXPECT_EQ(result.status, BuildStatus::EmulatorImageNotFound);
    EXPECT_EQ(ReadBytes(f.state.settings.romfile), earlier);
}
#endif

}  // namespace
}  // namespace tarvelin
