// Patches beside ROMs, from the scan to the menu ROM: the patched image is the ROM that is
// identified and written, the first of bps, ips, ups is taken and the others named, a patch that does
// not apply leaves the ROM as it is and is named with its reason, and the cache keys the patch too.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/ScanReport.h"
#include "catalogue/PathScan.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ScanCache.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::InesImage;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// An IPS patch of one record that writes bytes at offset: past the image's end, it grows the image.
Bytes OneRecordIps(uint32_t offset, const Bytes& bytes) {
    // An IPS patch is the word PATCH, then records of a 3-byte offset and a 2-byte length, both
    // big-endian, and the word EOF. Offset 2048 with 1022 bytes gives 00 08 00 and 03 FE. So the
    // offset must stay below 2^24, and the length between 1 and 65535: a length of 0 marks a
    // run-length record in this format.
    Bytes patch = {'P',
                   'A',
                   'T',
                   'C',
                   'H',
                   uint8_t(offset >> 16),
                   uint8_t(offset >> 8),
                   uint8_t(offset),
                   uint8_t(bytes.size() >> 8),
                   uint8_t(bytes.size())};
    patch.insert(patch.end(), bytes.begin(), bytes.end());
    for (char c : std::string("EOF")) patch.push_back(uint8_t(c));
    return patch;
}

// The expected result, worked out without the patch reader. The image is taken by value, so the
// caller's copy stays as it was; when the bytes reach past its end it grows first, or the copy
// would write outside the vector.
Bytes Patched(Bytes image, uint32_t offset, const Bytes& bytes) {
    if (image.size() < offset + bytes.size()) image.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    return image;
}

// A program directory with two ROMs, one plain and one zipped, so that patches are tried on both
// kinds. The unpatched images are kept for comparing checksums.
struct PatchFixture {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    const Bytes quest = InesImage(4096, 1);
    const Bytes race = InesImage(2048, 2);

    PatchFixture() {
        fs::create_directory(dir.Path() / "roms");
        // The trailing slash matters: Rom() joins folder and name without adding one.
        state.settings.rompath = dir.Dir() + "roms/";
        state.mappers.values = {0, 1};
        WriteBytes(Rom("Quest (J).nes"), quest);
        testing::WriteZippedRom(Rom("Race (J).zip"), "Race (J).nes", race);
    }
    std::string Rom(const std::string& name) const { return state.settings.rompath + name; }
    // With softPatch false the same folder is scanned as if patches were not wanted.
    ScanTables Tables(bool softPatch = true) const {
        return {state.settings.rompath, ClassificationOptions::Of(state.settings),
                state.mappers,          state.mainDatabase,
                state.customDatabase,   softPatch};
    }
    // The reference points into the scan passed in, so that result must outlive it.
    const RomEntry& Entry(const ScanResult& scan, const std::string& name) const {
        for (const RomEntry& entry : scan.entries)
            if (entry.fileName == name) return entry;
        // Throwing ends the test with the missing name, where a default entry would only show as a
        // puzzling mismatch later.
        throw std::runtime_error("no entry " + name);
    }
};

TEST(SoftPatchScan, ThePatchedImageIsTheRomAndTheFirstOfBpsIpsUpsIsTaken) {
    PatchFixture f;
    const Bytes translated = Patched(f.quest, 16, {'T', 'R'});
    WriteBytes(f.Rom("Quest (J).IPS"), OneRecordIps(16, {'T', 'R'}));
    WriteBytes(f.Rom("Quest (J).ups"), Bytes{'U', 'P', 'S', '1'});  // passed over, so never read
    const Bytes longer = Patched(f.race, 2048, Bytes(1022, 7));     // grows the image past its size
    WriteBytes(f.Rom("Race (J).ips"), OneRecordIps(2048, Bytes(1022, 7)));
    WriteBytes(f.Rom("Quest (J).nes.ips"), OneRecordIps(16, {'X'}));  // another base name: no patch of it

    const ScanResult scan = ScanRomPath(f.Tables());
    const RomEntry& quest = f.Entry(scan, "Quest (J).nes");
    EXPECT_EQ(quest.patchFile, "Quest (J).IPS");
    EXPECT_EQ(quest.crc, RomImageCrc(translated));
    const RomEntry& race = f.Entry(scan, "Race (J).zip");
    EXPECT_EQ(race.patchFile, "Race (J).ips");
    EXPECT_EQ(race.crc, RomImageCrc(longer));
    EXPECT_EQ(race.defaults.size, 3072u);  // 3070 bytes, rounded up to a multiple of 4
    EXPECT_EQ(scan.notTaken, (std::vector<NotTakenFile>{{"Quest (J).ups", NotTakenReason::PatchNotApplied,
                                                         "Quest (J).IPS", PatchRefusal::AnotherTaken}}));
    EXPECT_EQ(NotTakenText(scan.notTaken[0]), "patch not applied: the ROM takes Quest (J).IPS");

    const ScanResult off = ScanRomPath(f.Tables(false));
    EXPECT_EQ(f.Entry(off, "Quest (J).nes").crc, RomImageCrc(f.quest));
    EXPECT_EQ(f.Entry(off, "Quest (J).nes").patchFile, "");
    EXPECT_TRUE(off.notTaken.empty());
}

TEST(SoftPatchScan, APatchThatDoesNotApplyLeavesTheRomAsItIsAndIsNamed) {
    PatchFixture f;
    WriteBytes(f.Rom("Quest (J).bps"),
               Bytes{'B', 'P', 'S', '1', 0x80, 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes cut = OneRecordIps(16, {'T', 'R'});
    cut.resize(cut.size() - 4);
    WriteBytes(f.Rom("Race (J).ips"), cut);
    const ScanResult scan = ScanRomPath(f.Tables());
    EXPECT_EQ(f.Entry(scan, "Quest (J).nes").crc, RomImageCrc(f.quest));
    EXPECT_EQ(f.Entry(scan, "Quest (J).nes").patchFile, "");
    EXPECT_EQ(f.Entry(scan, "Race (J).zip").crc, RomImageCrc(f.race));
    EXPECT_EQ(scan.notTaken, (std::vector<NotTakenFile>{
                                 {"Quest (J).bps", NotTakenReason::PatchNotApplied, {}, PatchRefusal::PatchCrcMismatch},
                                 {"Race (J).ips", NotTakenReason::PatchNotApplied, {}, PatchRefusal::Truncated}}));
    EXPECT_EQ(NotTakenText(scan.notTaken[0]), "patch not applied: damaged patch: CRC mismatch");
    EXPECT_EQ(NotTakenText(scan.notTaken[1]), "patch not applied: truncated patch");
}

// A patch may grow a ROM far past what its header's PRG and CHR sizes say: taken as the patch makes
// it, up to the 64 MiB bound, and named in the report. One that stays within its header, or grows a
// short ROM up to it, is not.
TEST(SoftPatchScan, APatchThatGrowsTheRomPastItsHeaderIsNamed) {
    PatchFixture f;
    // InesImage's header says 2 PRG and 1 CHR banks: 16 + 32768 + 8192 bytes.
    constexpr uint32_t kDeclared = 40976;
    WriteBytes(f.Rom("Giant (J).nes"), InesImage(kDeclared, 3));
    WriteBytes(f.Rom("Giant (J).ips"), OneRecordIps(0xF00000, {1}));
    WriteBytes(f.Rom("Full (J).nes"), InesImage(4096, 4));
    WriteBytes(f.Rom("Full (J).ips"), OneRecordIps(kDeclared - 2, {1, 2}));
    WriteBytes(f.Rom("Quest (J).ips"), OneRecordIps(16, {'T'}));
    f.state.config.Set("softpatch", 1);
    ASSERT_TRUE(RunScan(f.state, {}).listed);

    const RomEntry& giant = f.state.catalogue.entries[1];
    ASSERT_EQ(giant.fileName, "Giant (J).nes");
    EXPECT_EQ(giant.defaults.size, 0xF00004u);
    EXPECT_EQ(giant.headerLength, kDeclared);
    const ScanReport report = ScanReportOf(f.state);
    EXPECT_EQ(report.pastHeader, std::vector<int>{1});
    EXPECT_EQ(ScanReportSummary(report), "1 patched ROM larger than its header says");
    EXPECT_EQ(ScanReportLines(report, f.state.catalogue, kSubfoldersHintWindow),
              (std::vector<std::string>{"1 patched ROM larger than its header says:",
                                        "Giant (J).nes: 15728644 bytes with Giant (J).ips, but its header's PRG and "
                                        "CHR sizes say 40976 bytes"}));

    // Without the patch it is its header's size, and nothing is said.
    fs::remove(f.Rom("Giant (J).ips"));
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    EXPECT_TRUE(ScanReportOf(f.state).Empty());
}

TEST(SoftPatchScan, TheMenuRomHoldsThePatchedImage) {
    PatchFixture f;
    // With one ROM left, its image can be looked for at a fixed place in the menu ROM.
    fs::remove(f.Rom("Race (J).zip"));
    // The 20 bytes start right at the old end, so the image grows from 4096 to 4116 bytes. That is
    // a multiple of 4, so no rounding blurs the length check below.
    WriteBytes(f.Rom("Quest (J).ips"), OneRecordIps(4096, Bytes(20, 9)));
    WriteBytes(f.state.settings.kestrix, Bytes(1024, 0xEE));
    f.state.config.Set("softpatch", 1);
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    ASSERT_EQ(RunBuild(f.state, {}).result.status, BuildStatus::Written);
    const Bytes menu = ReadBytes(f.state.settings.romfile);
    const Bytes patched = Patched(f.quest, 4096, Bytes(20, 9));
    // The emulator image, one 48-byte header and the patched image: 1024 + 48 + 4116 = 5188 bytes.
    ASSERT_EQ(menu.size(), 1024u + 48u + patched.size());
    EXPECT_EQ(Bytes(menu.begin() + 1024 + 48, menu.end()), patched);
    // The size is little-endian at byte 32 of the header: 4116 is 0x1014, so 0x14 comes first,
    // then 0x10. A build that kept the unpatched size would show 4096.
    EXPECT_EQ(menu[1024 + 32] + (menu[1024 + 33] << 8), int(patched.size()));  // the header's size

    // A patch changed since the scan gives another image: the build names the ROM and leaves it out.
    WriteBytes(f.Rom("Quest (J).ips"), OneRecordIps(4096, Bytes(20, 8)));
    // The new patch has the same length and yields an image of the same size, so the difference
    // lies in the content alone.
    EXPECT_NE(RunBuild(f.state, {}).result.status, BuildStatus::Written);
}

TEST(SoftPatchScan, TheCacheKeysThePatchToo) {
    PatchFixture f;
    // The clock runs an hour ahead, in nanoseconds, so files written a moment ago look an hour old
    // to the cache. The int64_t keeps the product, 3.6 million million, from overflowing an int.
    const auto later = [] { return ScanCache::SystemClock() + int64_t{3600} * 1'000'000'000; };
    WriteBytes(f.Rom("Quest (J).ips"), OneRecordIps(16, {'A'}));
    ScanCache first(f.state.settings.rompath, later);
    (void)ScanRomPath(f.Tables(), {}, &first);
    const std::string cacheFile = f.dir.File("roms.scan");
    ASSERT_TRUE(first.Save(cacheFile));

    // First the patch is replaced, then removed, for which the empty Bytes stands. The ROM file
    // itself is never touched, so a cache that looked at the ROM alone would hand back the old
    // patched image.
    for (const Bytes& patch : {OneRecordIps(16, {'B', 'C'}), Bytes{}}) {
        if (patch.empty())
            fs::remove(f.Rom("Quest (J).ips"));
        else
            WriteBytes(f.Rom("Quest (J).ips"), patch);
        ScanCache cache = ScanCache::Load(cacheFile, f.state.settings.rompath, later);
        const ScanResult cached = ScanRomPath(f.Tables(), {}, &cache);
        // A scan without a cache gives the truth that the cached one must equal.
        EXPECT_EQ(cached.entries, ScanRomPath(f.Tables()).entries);
        EXPECT_EQ(cached.notTaken, ScanRomPath(f.Tables()).notTaken);
        // Saved again so that the second turn starts from what the first one learnt, the patch
        // that is about to be removed included.
        ASSERT_TRUE(cache.Save(cacheFile));
    }
}

TEST(SoftPatchScan, ARefusalTakenFromTheCacheIsReportedAsOneReadAnew) {
    PatchFixture f;
    Bytes cut = OneRecordIps(16, {'T', 'R'});
    cut.resize(cut.size() - 4);
    WriteBytes(f.Rom("Race (J).ips"), cut);
    WriteBytes(f.Rom("Quest (J).ips"), OneRecordIps(16, {'A'}));
    WriteBytes(f.Rom("Quest (J).ups"), Bytes{'U', 'P', 'S', '1'});
    const auto later = [] { return ScanCache::SystemClock() + int64_t{3600} * 1'000'000'000; };
    const std::string cacheFile = f.dir.File("roms.scan");
    ScanCache first(f.state.settings.rompath, later);
    (void)ScanRomPath(f.Tables(), {}, &first);
    ASSERT_TRUE(first.Save(cacheFile));

    ScanCache cache = ScanCache::Load(cacheFile, f.state.settings.rompath, later);
    f.state.notTaken = ScanRomPath(f.Tables(), {}, &cache).notTaken;
    EXPECT_EQ(cache.TakenCount(), 2u);
    EXPECT_EQ(
        ScanReportLines(ScanReportOf(f.state), f.state.catalogue, kSubfoldersHintCommandLine),
        (std::vector<std::string>{"2 files not taken:", "Quest (J).ups: patch not applied: the ROM takes Quest (J).ips",
                                  "Race (J).ips: patch not applied: truncated patch"}));
}

TEST(SoftPatchScan, APatchInASubfolderIsTheOneBesideItsRom) {
    PatchFixture f;
    fs::create_directory(f.dir.Path() / "roms" / "Hacks");
    // The same name and image as the ROM in the main folder, so only the folder can tell which of
    // them the patch belongs to.
    WriteBytes(f.Rom("Hacks/Quest (J).nes"), f.quest);
    WriteBytes(f.Rom("Hacks/Quest (J).ips"), OneRecordIps(16, {'H'}));
    ScanTables tables = f.Tables();
    // Set on the tables directly, as Tables() leaves it at its default.
    tables.subfolders = true;
    const ScanResult scan = ScanRomPath(tables);
    EXPECT_EQ(f.Entry(scan, "Hacks/Quest (J).nes").patchFile, "Hacks/Quest (J).ips");
    EXPECT_EQ(f.Entry(scan, "Hacks/Quest (J).nes").crc, RomImageCrc(Patched(f.quest, 16, {'H'})));
    EXPECT_EQ(f.Entry(scan, "Quest (J).nes").patchFile, "");  // the patch of the other folder is not its
}

}  // namespace
}  // namespace tarvelin
