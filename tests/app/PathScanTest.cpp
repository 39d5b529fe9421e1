// The ROM path scan: which files are taken, how their names are cut, what a plain, a zipped and a 7z
// ROM yield, damaged archives, and what a run returns and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include <zip.h>

#include "app/AppState.h"
#include "app/JobTrace.h"
#include "app/Jobs.h"
#include "app/ScanCacheFiles.h"
#include "app/ScanReport.h"
#include "catalogue/PathScan.h"
#include "catalogue/ScanCache.h"
#include "catalogue/ZipMember.h"
#include "common/Paths.h"
#include "menurom/MenuRomReader.h"
#include "support/RomFixtures.h"
#include "support/SettledFiles.h"

namespace tarvelin {
namespace {

// The state's tables as the scan takes them, without patches or PAL from the header.
ScanTables PlainTables(const AppState& state) {
    return {state.settings.rompath, ClassificationOptions::Of(state.settings), state.mappers, state.mainDatabase,
            state.customDatabase};
}

using testing::Bytes;
using testing::InesImage;
using testing::JobTrace;
using testing::RoundUp4;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteSevenZip;
using testing::WriteZip;
using testing::ZlibCrc;

// Members are built in the order they are declared, so dir must stay first: state takes its
// program folder from it. They are destroyed in reverse, so the folder goes last.
struct ScanFixture {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    JobTrace trace;

    ScanFixture() {
        std::filesystem::create_directory(dir.Path() / "roms");
        // The closing slash is needed, since Rom() and the tests append file names to rompath as
        // plain text.
        state.settings.rompath = dir.Dir() + "roms/";
        state.mappers.values = {0};
        state.settings.cleanlist = 0;
    }
    std::string Rom(const std::string& name) const { return state.settings.rompath + name; }
    // Runs the whole scan job on the current settings, then copies the catalogue's entries into a
    // map. The order of the list is lost, and two entries of one file name would become one, so
    // tests of order read state.catalogue.entries instead. A failed scan is noted with EXPECT, as
    // gtest's ASSERT macros cannot leave a function that returns a value.
    std::map<std::string, RomEntry> ScanByFileName() {
        EXPECT_TRUE(RunScan(state, trace.Reports()).listed);
        std::map<std::string, RomEntry> byName;
        for (const auto& entry : state.catalogue.entries) byName[entry.fileName] = entry;
        return byName;
    }
};

// Fills one folder with names that are near misses of each other, scans it once and compares the
// result with a table. The count is checked before the table is walked, so a file taken by mistake
// fails the test as surely as one that is missing.
TEST(PathScan, TakesNesFilesAndZipsWhoseFirstMemberIsNesAndCutsTheirNames) {
    ScanFixture f;
    const Bytes image = InesImage(1024, 1);
    // The last three names must be passed over: "game.nes.bak" has ".nes" but does not end in it,
    // "game" has no extension, and "nes" has no dot.
    for (const char* name : {"GAME.NES", "Game (U).NES", "Other (U).nes", "a.nes.b.nes", "game.nes.bak", "game", "nes"})
        WriteBytes(f.Rom(name), image);
    testing::WriteZippedRom(f.Rom("game.Zip"), "game.nes", image);
    testing::WriteZippedRom(f.Rom("pack.zip"), "roms/Pack.NES", image);
    testing::WriteZippedRom(f.Rom("z.nes.zip"), "x.nes", image);
    // Only the first member counts: the ROM in second place does not save this archive.
    WriteZip(f.Rom("readme-first.zip"), {{"readme.txt", testing::TextBytes("hello")}, {"game.nes", image}});
    WriteBytes(f.Rom("notazip.zip"), testing::TextBytes("not an archive"));
    // A folder with a ROM's name and a link to nothing are not even collected: they are in neither
    // the eight entries nor the ten names that the progress counts.
    std::filesystem::create_directory(f.Rom("x.nes"));
    // The link's target is relative, so it resolves in the folder of the link itself, beside
    // GAME.NES.
    std::filesystem::create_symlink("GAME.NES", f.Rom("link.nes"));
    std::filesystem::create_symlink("missing.nes", f.Rom("dead.nes"));

    struct Case {
        const char* fileName;
        const char* fullName;
    };
    const Case cases[] = {
        {"GAME.NES", "GAME.NES"},  // only the lower-case ".nes" is cut
        {"Game (U).NES", "Game (U).NES"},
        {"Other (U).nes", "Other (U)"},
        {"a.nes.b.nes", "a"},  // cut at the first ".nes"
        {"game.Zip", "game.Zip"},
        {"pack.zip", "pack"},  // a folder in the member's name does not matter
        {"z.nes.zip", "z"},
        {"link.nes", "link"},  // a link to a file is followed
    };
    const auto byName = f.ScanByFileName();
    ASSERT_EQ(byName.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Asserted before the lookup, because at() throws on a missing key and would hide which
        // file was lost.
        ASSERT_EQ(byName.count(c.fileName), 1u);
        const RomEntry& entry = byName.at(c.fileName);
        EXPECT_EQ(entry.fullName, c.fullName);
        EXPECT_EQ(entry.current.title, c.fullName);
        // The CRC leaves out the 16 bytes of the iNES header, so ROMs that differ only there have
        // one CRC.
        EXPECT_EQ(entry.crc, ZlibCrc(image, 16));
    }
    // Ten names were collected (readme-first.zip and notazip.zip give no entry but still count).
    EXPECT_EQ(f.trace.percents, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

TEST(PathScan, PlainAndZippedCopiesHaveOneIdentityAndSizesRoundedUpToFour) {
    struct Case {
        std::size_t length;
    };
    // The lengths lie around the end of the header and around multiples of 4. 8 is half a header,
    // 16 a header with nothing behind it, and 17 one byte more, which rounds up to 20. 40976 is
    // already a multiple of 4 and stays, while 40977 becomes 40980.
    for (const Case c : {Case{8}, Case{16}, Case{17}, Case{40976}, Case{40977}, Case{131088}}) {
        SCOPED_TRACE(c.length);
        // A new folder for each length, so that the count of two below sees only this length's
        // files.
        ScanFixture f;
        // The last two arguments set the header's two mapper nibbles: 0x40 gives the low one, 4,
        // and 0x10 the high one, 1. Together they are 0x14, the mapper 20 expected below.
        const Bytes image = InesImage(c.length, 3, 0x40, 0x10);
        WriteBytes(f.Rom("plain.nes"), image);
        testing::WriteZippedRom(f.Rom("zipped.zip"), "zipped.nes", image);

        const auto byName = f.ScanByFileName();
        ASSERT_EQ(byName.size(), 2u);
        const RomEntry& plain = byName.at("plain.nes");
        const RomEntry& zipped = byName.at("zipped.zip");
        EXPECT_EQ(plain.defaults.size, RoundUp4(c.length));
        EXPECT_EQ(zipped.defaults.size, RoundUp4(c.length));
        // Whatever the length, the filler to a multiple of 4 counts in neither CRC.
        EXPECT_EQ(plain.crc, ZlibCrc(image, 16));
        // The zipped copy goes through another reader than the plain file, so equal CRCs show that
        // both leave out the header and the filler alike.
        EXPECT_EQ(zipped.crc, ZlibCrc(image, 16));
        // A header shorter than 8 bytes gives its missing bytes as 0.
        const uint32_t mapper = c.length >= 8 ? 20 : 0;
        EXPECT_EQ(plain.current.mapper, mapper);
        EXPECT_EQ(zipped.current.mapper, mapper);
    }
}

TEST(PathScan, DamagedOrOversizedArchivesNeverCrashTheScan) {
    const Bytes image = InesImage(4000, 5);
    const Bytes valid = testing::ZippedRomBytes("v.nes", image);
    Bytes padded = image;
    padded.resize(8000, 0);
    // One damaged or extreme archive: write puts it at the path it is given, and entry says
    // whether the scan must still list it. size and crc are compared only for a listed one, and a
    // crc of 0 leaves the CRC unchecked.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        bool entry;
        uint32_t size;
        uint32_t crc;
    };
    // The first two cases stand on either side of the cap: a declared size of 67108865 is refused
    // and a real one of 67108864 is taken. The truncated case keeps the local header but loses the
    // end record, which a zip has at its very end and without which its members cannot be listed.
    const Case cases[] = {
        {"a member declared over 64 MiB gives no entry",
         [&](const std::string& p) {
             WriteZip(p, {{.name = "big.nes", .data = image, .declaredSize = (64u << 20) + 1}});
         },
         false, 0, 0},
        {"a member of exactly 64 MiB is taken",
         [&](const std::string& p) { WriteZip(p, {{.name = "big.nes", .data = Bytes(64u << 20, 0)}}); }, true,
         64u << 20, ZlibCrc(Bytes((64u << 20) - 16, 0))},
        {"not a zip", [](const std::string& p) { WriteBytes(p, testing::TextBytes("PK but not really")); }, false, 0,
         0},
        {"truncated",
         [&](const std::string& p) { WriteBytes(p, Bytes(valid.begin(), valid.begin() + valid.size() / 2)); }, false, 0,
         0},
        {"no members", [](const std::string& p) { WriteZip(p, {}); }, false, 0, 0},
        // A CRC made of what such a member gives would name another game.
        {"a bad member CRC gives no entry",
         [&](const std::string& p) { WriteZip(p, {{.name = "g.nes", .data = image, .declaredCrc = 0x12345678}}); },
         false, 0, 0},
        {"a member shorter than declared gives no entry",
         [&](const std::string& p) { WriteZip(p, {{.name = "g.nes", .data = image, .declaredSize = 8000}}); }, false, 0,
         0},
        {"an encrypted member gives no entry",
         [&](const std::string& p) { WriteZip(p, {{.name = "g.nes", .data = image, .password = "secret"}}); }, false, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanFixture f;
        c.write(f.Rom("damaged.zip"));
        const auto byName = f.ScanByFileName();
        ASSERT_EQ(byName.size(), c.entry ? 1u : 0u);
        // The archive is the one file collected, so it takes the progress from nothing to 100
        // whether or not it gives an entry.
        EXPECT_EQ(f.trace.percents, std::vector<int>{100});
        if (!c.entry) continue;
        EXPECT_EQ(byName.begin()->second.current.size, c.size);
        if (c.crc) {
            EXPECT_EQ(byName.begin()->second.crc, c.crc);
        }
    }
}

// An archive of one stored member as Info-ZIP's `zip -fz` writes it: both sizes of the local header
// and the central directory's uncompressed size at their 32-bit mark, the real ones in zip64 fields.
Bytes InfoZipZip64(const std::string& name, const Bytes& data) {
    // Writes the low 16 bits of v, low byte first, and drops the rest, so a value above 65535
    // would be cut without notice.
    const auto le16 = [](Bytes& to, uint32_t v) {
        to.push_back(static_cast<uint8_t>(v)), to.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto le64 = [](Bytes& to, uint64_t v) {
        for (int i = 0; i < 8; ++i) to.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // A zip's CRC covers the whole member, its iNES header included, unlike the CRC of an entry,
    // which starts at byte 16.
    const uint32_t crc = ZlibCrc(data);
    const auto size = static_cast<uint32_t>(data.size());
    Bytes zip;
    testing::AppendLe32(zip, 0x04034b50);
    // Version 45 is zip 4.5, the first with zip64. The zeros after it are the flags, the method
    // (stored), the time and the date.
    le16(zip, 45), le16(zip, 0), le16(zip, 0), le16(zip, 0), le16(zip, 0);
    testing::AppendLe32(zip, crc);
    testing::AppendLe32(zip, 0xFFFFFFFFu), testing::AppendLe32(zip, 0xFFFFFFFFu);
    // The extra field's length must match what follows the name: 2 bytes of id, 2 of length and
    // two 8-byte sizes make 20.
    le16(zip, static_cast<uint32_t>(name.size())), le16(zip, 20);
    zip.insert(zip.end(), name.begin(), name.end());
    le16(zip, 1), le16(zip, 16), le64(zip, size), le64(zip, size);
    testing::Append(zip, data);
    // Taken before the central directory is written, since the end record needs its offset. For
    // "g.nes" with 5000 bytes it is 30 + 5 + 20 + 5000 = 5055.
    const auto central = static_cast<uint32_t>(zip.size());
    testing::AppendLe32(zip, 0x02014b50);
    le16(zip, 45), le16(zip, 45), le16(zip, 0), le16(zip, 0), le16(zip, 0), le16(zip, 0);
    testing::AppendLe32(zip, crc);
    // Only the uncompressed size is at its mark here, the compressed size being given as it is.
    // The zip64 field of this header may therefore hold one size only, and a reader that expects
    // two would run past it.
    testing::AppendLe32(zip, size), testing::AppendLe32(zip, 0xFFFFFFFFu);
    // The extra field is 12 bytes this time: id, length and one 8-byte size. The zeros are the
    // comment's length, the disk number and the internal attributes.
    le16(zip, static_cast<uint32_t>(name.size())), le16(zip, 12), le16(zip, 0), le16(zip, 0), le16(zip, 0);
    // The second zero is the offset of the local header: the only member starts at the first byte
    // of the file.
    testing::AppendLe32(zip, 0), testing::AppendLe32(zip, 0);
    zip.insert(zip.end(), name.begin(), name.end());
    le16(zip, 1), le16(zip, 8), le64(zip, size);
    // Must be computed before the end record is appended, or it would count that too. For "g.nes"
    // it is 46 + 5 + 12 = 63.
    const auto centralSize = static_cast<uint32_t>(zip.size()) - central;
    testing::AppendLe32(zip, 0x06054b50);
    // Disk numbers of 0 and one member, given twice: on this disk and in all. These counts, the
    // directory's size and its offset fit their fields, so the archive needs no zip64 end record.
    le16(zip, 0), le16(zip, 0), le16(zip, 1), le16(zip, 1);
    testing::AppendLe32(zip, centralSize), testing::AppendLe32(zip, central);
    le16(zip, 0);
    return zip;
}

TEST(PathScan, ArchivesThatUnzipAcceptsAreTaken) {
    const Bytes image = InesImage(5000, 3);
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> write;
    };
    // Makes a writer of an archive whose comment has the given length. The length is captured by
    // value because the parameter is gone once this returns, while image lives as long as the
    // test. An ASSERT that fails in the writer leaves only the writer, and the lookup of g.zip
    // after the scan then fails too.
    const auto withComment = [&](std::size_t length) {
        return [&image, length](const std::string& path) {
            zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
            zip_fileinfo info{};
            ASSERT_EQ(zipOpenNewFileInZip(zip, "g.nes", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zip, image.data(), static_cast<unsigned>(image.size())), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
            // The comment is given on closing because it belongs to the end record, the last thing
            // written.
            ASSERT_EQ(zipClose(zip, std::string(length, 'c').c_str()), ZIP_OK);
        };
    };
    // The end record takes 22 bytes before its comment, so the comments place its start 65535,
    // 65536 and 65557 bytes before the end of the file. A reader that searches back only 64 KiB
    // would miss the last of them. 65535 is also the most that the 16-bit length of a comment can
    // hold.
    const Case cases[] = {
        {"zip64 as zip -fz writes it",
         [&](const std::string& path) { WriteBytes(path, InfoZipZip64("g.nes", image)); }},
        {"an archive comment of 65513 bytes", withComment(65513)},
        {"an archive comment of 65514 bytes", withComment(65514)},
        {"the longest archive comment", withComment(65535)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanFixture f;
        c.write(f.Rom("g.zip"));
        const auto byName = f.ScanByFileName();
        ASSERT_EQ(byName.count("g.zip"), 1u);
        const RomEntry& entry = byName.at("g.zip");
        EXPECT_EQ(entry.crc, ZlibCrc(image, 16));
        EXPECT_EQ(entry.current.size, 5000u);
    }
}

// An archive member's image: zero-padded to a multiple of 4.
Bytes PaddedToFour(Bytes image) {
    // The size is raised to the next multiple of 4 and the new bytes are 0: 40977 bytes get three
    // of them and become 40980, while 40976 stay as they are.
    image.resize(RoundUp4(image.size()), 0);
    return image;
}

// Scans one image as a zip and as a 7z, then compares the two entries as a whole. Whatever may
// differ between them is first checked by itself and made equal, so a field added to RomEntry
// falls under the comparison with no change here.
TEST(PathScan, SevenZipArchiveGivesTheEntryOfItsZipForm) {
    struct Case {
        std::size_t length;
        const char* compression;
    };
    // Each compression method is tried at one length, then lzma2 alone at the lengths around the
    // header's end and at a larger one.
    const Case cases[] = {
        {40977, "store"}, {40977, "deflate"}, {40977, "bzip2"}, {40977, "lzma1"}, {40977, "lzma2"},
        {40977, "ppmd"},  {8, "lzma2"},       {16, "lzma2"},    {17, "lzma2"},    {262160, "lzma2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " bytes, " << c.compression);
        ScanFixture f;
        const Bytes image = InesImage(c.length, 3, 0x40, 0x10);
        // Both archives have the same name before the extension, so the names cut from them, and
        // the titles, must agree.
        testing::WriteZippedRom(f.Rom("Game (U).zip"), "game.nes", image);
        WriteSevenZip(f.Rom("Game (U).7z"), {{"game.nes", image}}, c.compression);
        const auto byName = f.ScanByFileName();
        ASSERT_EQ(byName.size(), 2u);
        RomEntry zipped = byName.at("Game (U).zip"), sevenZipped = byName.at("Game (U).7z");
        EXPECT_EQ(sevenZipped.crc, ZlibCrc(image, 16));
        EXPECT_EQ(sevenZipped.defaults.size, PaddedToFour(image).size());
        // The file names differ by their extension, so the zip's is copied over before the entries
        // are compared.
        sevenZipped.fileName = zipped.fileName;
        // The same ROM twice: the later in the list is its exact copy, unless it is no ROM at all.
        EXPECT_EQ(sevenZipped.notInes, c.length <= 16);
        // Only one of the two is marked as the copy. The test does not say which, as that hangs on
        // their order in the list.
        EXPECT_EQ(sevenZipped.copy != zipped.copy, c.length > 16);
        sevenZipped.copy = zipped.copy;
        EXPECT_EQ(sevenZipped, zipped);
    }
}

// Two archives that must be taken stand among eight that must not, each of those with its own
// reason. A file without the 7z signature is NotA7zArchive, while one that begins rightly and then
// breaks off is DamagedArchive.
TEST(PathScan, SevenZipArchivesAreTakenAndRefusedAsZipsAre) {
    ScanFixture f;
    const Bytes image = InesImage(5000, 2);
    WriteSevenZip(f.Rom("GAME.7Z"), {{"game.nes", image}});
    WriteSevenZip(f.Rom("Pack (U).7z"), {{"roms/Pack.NES", image}});
    WriteSevenZip(f.Rom("readme.7z"), {{"readme.txt", testing::TextBytes("hello")}, {"game.nes", image}});
    // An archive without members opens but has no first member to read, and it is reported as
    // damaged, not as one whose first member is no ROM.
    WriteSevenZip(f.Rom("empty.7z"), {});
    WriteBytes(f.Rom("text.7z"), testing::TextBytes("7z but not really"));
    const Bytes valid = testing::SevenZippedRomBytes("game.nes", image);
    // A 7z archive keeps the list of its members at its end, so the first half still has the
    // signature but no list.
    WriteBytes(f.Rom("half.7z"), Bytes(valid.begin(), valid.begin() + valid.size() / 2));
    // 32 bytes are the signature header alone: it points to a list of members that is not there.
    WriteBytes(f.Rom("header only.7z"), Bytes(valid.begin(), valid.begin() + 32));
    // Declared one word past the cap, in a few KiB: refused before a byte of it is inflated.
    WriteSevenZip(f.Rom("huge.7z"), {{"huge.nes", Bytes((64u << 20) + 4, 0)}}, "deflate");
    // The name says which reader: a 7z archive named .zip is no zip, and the other way round.
    WriteBytes(f.Rom("seven.zip"), valid);
    WriteBytes(f.Rom("zip.7z"), testing::ZippedRomBytes("game.nes", image));

    const ScanResult scan = ScanRomPath(PlainTables(f.state));
    std::map<std::string, RomEntry> byName;
    for (const RomEntry& entry : scan.entries) byName[entry.fileName] = entry;
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName.at("GAME.7Z").fullName, "GAME.7Z");  // only the lower-case ".7z" is cut
    EXPECT_EQ(byName.at("Pack (U).7z").fullName, "Pack (U)");
    for (const auto& [name, entry] : byName) EXPECT_EQ(entry.crc, ZlibCrc(image, 16)) << name;

    // A map, so that the reasons are compared whatever order the scan gives them in.
    std::map<std::string, NotTakenReason> reasons;
    for (const NotTakenFile& file : scan.notTaken) reasons[file.name] = file.why;
    const std::map<std::string, NotTakenReason> expected = {
        {"readme.7z", NotTakenReason::FirstMemberNotNes},   {"empty.7z", NotTakenReason::DamagedArchive},
        {"text.7z", NotTakenReason::NotA7zArchive},         {"half.7z", NotTakenReason::DamagedArchive},
        {"header only.7z", NotTakenReason::DamagedArchive}, {"huge.7z", NotTakenReason::TooLarge},
        {"seven.zip", NotTakenReason::NotAnArchive},        {"zip.7z", NotTakenReason::NotA7zArchive},
    };
    EXPECT_EQ(reasons, expected);
    EXPECT_EQ(NotTakenText(NotTakenReason::NotA7zArchive), "not a 7z archive");
}

// A 7z member whose bytes were damaged after it was written: as a zip member with a bad CRC, it is
// read whole but not complete, and the scan names it rather than take a CRC of what it gave.
TEST(PathScan, DamagedSevenZipMemberIsNamedForItsCrc) {
    ScanFixture f;
    const Bytes image = InesImage(3000, 4);
    // Stored and not compressed, so that one changed byte in the archive is one changed byte in
    // the ROM and the decoder has nothing to stumble over.
    Bytes damaged = testing::SevenZippedRomBytes("game.nes", image, "store");
    // A stored member's bytes follow the 32-byte signature header as they are.
    ASSERT_TRUE(std::equal(image.begin(), image.end(), damaged.begin() + 32));
    // Byte 1032 of the archive is byte 1000 of the image. Flipping all its bits is sure to change
    // it, and the archive's own headers stay whole, so the fault shows only in the member's CRC.
    damaged[32 + 1000] ^= 0xFF;
    WriteBytes(f.Rom("damaged.7z"), damaged);

    const ScanResult scan = ScanRomPath(PlainTables(f.state));
    EXPECT_TRUE(scan.entries.empty());
    EXPECT_EQ(scan.notTaken, (std::vector<NotTakenFile>{{"damaged.7z", NotTakenReason::CrcMismatch}}));
    ZipMember member;
    // Read is returned although the CRC is wrong. It says only that the bytes were delivered, so a
    // caller must look at complete before it uses them.
    ASSERT_EQ(ReadFirstZipMember(f.Rom("damaged.7z"), true, member), ZipMemberStatus::Read);
    EXPECT_EQ(member.bytesRead, image.size());
    EXPECT_FALSE(member.complete);
    EXPECT_TRUE(member.crcMismatch);
    WriteSevenZip(f.Rom("undamaged.7z"), {{"game.nes", image}}, "store");
    // The same member is passed again on purpose of the check: a good read must replace the bytes
    // and the flags that the damaged one left in it.
    ASSERT_EQ(ReadFirstZipMember(f.Rom("undamaged.7z"), true, member), ZipMemberStatus::Read);
    EXPECT_TRUE(member.complete);
    EXPECT_EQ(member.bytes, PaddedToFour(image));
}

TEST(PathScan, NamesTheFilesItDidNotTakeAndWhy) {
    ScanFixture f;
    const Bytes image = InesImage(1024, 1);
    WriteBytes(f.Rom("good.nes"), image);
    WriteBytes(f.Rom("text.zip"), testing::TextBytes("not an archive"));
    WriteZip(f.Rom("readme.zip"), {{"readme.txt", testing::TextBytes("hello")}, {"g.nes", image}});
    WriteZip(f.Rom("huge.zip"), {{.name = "g.nes", .data = image, .declaredSize = (64u << 20) + 1}});
    WriteBytes(f.Rom("empty.zip"), testing::ZippedRomBytes("g.nes", image));
    // 30 bytes are the fixed part of a local header, without even the member's name. The end
    // record is gone, so the file is reported as no archive.
    std::filesystem::resize_file(f.Rom("empty.zip"), 30);  // a local header and nothing behind it
    // Sparse files: one past the 64 MiB that any ROM stays under, one past what a size can hold.
    for (const uint64_t length : {(uint64_t{64} << 20) + 1, (uint64_t{4} << 30) + 16}) {
        // The lengths are 67108865 and 4294967312. The second is 2^32 + 16: cut to 32 bits it
        // would be 16 and pass for a tiny file, so the scan must compare the full length with the
        // cap.
        const std::string name = "big" + std::to_string(length) + ".nes";
        WriteBytes(f.Rom(name), image);
        std::filesystem::resize_file(f.Rom(name), length);
    }
    const ScanResult scan = ScanRomPath(PlainTables(f.state));
    ASSERT_EQ(scan.entries.size(), 1u);
    EXPECT_EQ(scan.entries[0].fileName, "good.nes");
    std::map<std::string, NotTakenReason> reasons;
    for (const NotTakenFile& file : scan.notTaken) reasons[file.name] = file.why;
    const std::map<std::string, NotTakenReason> expected = {
        {"text.zip", NotTakenReason::NotAnArchive},    {"readme.zip", NotTakenReason::FirstMemberNotNes},
        {"huge.zip", NotTakenReason::TooLarge},        {"empty.zip", NotTakenReason::NotAnArchive},
        {"big67108865.nes", NotTakenReason::TooLarge}, {"big4294967312.nes", NotTakenReason::TooLarge},
    };
    EXPECT_EQ(reasons, expected);
}

// Any name that the file system holds is taken, however long its whole path: a Japanese name of 242
// bytes, plain, zipped and in a subfolder, in a ROM path that is long itself. The build writes them.
TEST(PathScan, ANameThatTheSystemHoldsIsTakenWhateverTheLengthOfItsPath) {
    ScanFixture f;
    std::string longFolder = f.dir.Dir() + std::string(120, 'p') + "/";
    std::filesystem::create_directory(longFolder);
    f.state.settings.rompath = longFolder;
    std::string japanese;
    for (int i = 0; i < 78; ++i) japanese += "\xE3\x81\x82";  // U+3042, three bytes each
    const std::string name = japanese + " (J)";
    // 78 characters of 3 bytes make 234, " (J)" makes 238, and the 4 bytes of ".nes" or ".zip"
    // make 242.
    ASSERT_EQ(name.size() + 4, 242u);
    const Bytes image = InesImage(4096, 2);
    WriteBytes(f.Rom(name + ".nes"), image);
    // The three ROMs are made from different images, so none of them is a copy of another.
    testing::WriteZippedRom(f.Rom(name + ".zip"), "game.nes", InesImage(4096, 3));
    std::filesystem::create_directory(f.Rom("Hacks"));
    WriteBytes(f.Rom("Hacks/" + name + ".nes"), InesImage(4096, 4));
    f.state.config.Set("subfolders", 1);
    // Without this the test could pass on a path short enough to prove nothing.
    ASSERT_GT(f.Rom(name + ".nes").size(), kPathMax);

    const auto byName = f.ScanByFileName();
    // front() is evaluated only when the expectation fails, and then the list has an element, so
    // the empty list of a good run is never touched.
    EXPECT_TRUE(f.state.notTaken.empty()) << NotTakenText(f.state.notTaken.front());
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName.at(name + ".nes").crc, ZlibCrc(image, 16));
    EXPECT_EQ(byName.at(name + ".nes").fullName, name);
    // The entry's file name keeps the subfolder, by which the file can be found again, while its
    // full name drops it.
    EXPECT_EQ(byName.at("Hacks/" + name + ".nes").fullName, name);
    WriteBytes(f.state.settings.kestrix, InesImage(1000, 5));
    ASSERT_EQ(RunBuild(f.state, {}).result.status, BuildStatus::Written);
    // 1000 is the length of the image written to kestrix above, so the two numbers must be changed
    // together.
    const MenuRomContents read = ReadMenuRom(f.state.settings.romfile, {.emulatorImageLength = 1000});
    EXPECT_EQ(read.fault.kind, MenuRomFault::None);
    EXPECT_EQ(read.entries.size(), 3u);
}

// Every file holds the same image, so this also shows that copies are listed and that each takes a
// place of its own under the limit.
TEST(PathScan, FilesPastTheLimitAreNamed) {
    ScanFixture f;
    const Bytes image = InesImage(32, 1);
    for (int i = 0; i < kMaxRoms + 3; ++i) WriteBytes(f.Rom(std::to_string(i) + ".nes"), image);
    const ScanResult scan = ScanRomPath(PlainTables(f.state));
    EXPECT_EQ(scan.entries.size(), static_cast<std::size_t>(kMaxRoms));
    ASSERT_EQ(scan.notTaken.size(), 3u);
    for (const NotTakenFile& file : scan.notTaken) EXPECT_EQ(file.why, NotTakenReason::PastTheLimit);
}

TEST(PathScan, TakesTheFilesInByteOrderWhateverOrderTheyWereMadeIn) {
    // "A" and "a", "B" and "b" are equal titles: the sort by title keeps the order of the scan.
    const std::vector<std::string> made = {"b.nes", "a.nes", "c.nes", "A.nes", "B.nes"};
    // In byte order the capitals come first: A, B, a, b, c. The sort by title then brings equal
    // letters together without swapping them, which gives A, a, B, b, c. An unstable sort, or a
    // scan in the order of the folder, could put "a" before "A".
    const std::vector<std::string> listed = {"A.nes", "a.nes", "B.nes", "b.nes", "c.nes"};
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "made in reverse" : "made in order");
        ScanFixture f;
        std::vector<std::string> names = made;
        if (reversed) std::reverse(names.begin(), names.end());
        for (const std::string& name : names) WriteBytes(f.Rom(name), InesImage(64));
        ASSERT_TRUE(RunScan(f.state, f.trace.Reports()).listed);
        std::vector<std::string> fileNames;
        for (const RomEntry& entry : f.state.catalogue.entries) fileNames.push_back(entry.fileName);
        EXPECT_EQ(fileNames, listed);
    }
}

TEST(PathScan, TheFilesPastTheLimitAreTheLastInByteOrder) {
    ScanFixture f;
    std::vector<std::string> names;
    for (int i = 0; i < kMaxRoms + 2; ++i) names.push_back(std::to_string(i) + ".nes");
    // Made from the highest number down, so that neither the making nor the number order is byte order.
    const Bytes image = InesImage(32, 1);
    // The files are made before names is sorted, as the loop relies on the number order that names
    // still has here.
    for (auto name = names.rbegin(); name != names.rend(); ++name) WriteBytes(f.Rom(*name), image);
    // Strings are compared byte by byte, so "10.nes" comes before "2.nes", and the two names left
    // at the end are not those of the two highest numbers.
    std::sort(names.begin(), names.end());
    const ScanResult scan = ScanRomPath(PlainTables(f.state));
    ASSERT_EQ(scan.entries.size(), static_cast<std::size_t>(kMaxRoms));
    for (int i = 0; i < kMaxRoms; ++i) ASSERT_EQ(scan.entries[i].fileName, names[i]) << i;
    // Compared as a list, so the files past the limit must be reported in byte order too.
    const std::vector<NotTakenFile> past = {{names[kMaxRoms], NotTakenReason::PastTheLimit},
                                            {names[kMaxRoms + 1], NotTakenReason::PastTheLimit}};
    EXPECT_EQ(scan.notTaken, past);
}

TEST(PathScan, ARunSortsByTitleAndSelectsTheFirstTitle) {
    ScanFixture f;
    WriteBytes(f.Rom("beta.nes"), InesImage(64, 1));
    WriteBytes(f.Rom("Alpha.nes"), InesImage(64, 2));
    const ScanOutcome scan = RunScan(f.state, f.trace.Reports());
    EXPECT_TRUE(scan.listed);
    EXPECT_TRUE(scan.messages.empty());
    EXPECT_EQ(f.trace.percents, (std::vector<int>{50, 100}));
    EXPECT_TRUE(f.trace.stages.empty());  // the scan has one stage, which its face shows as it starts it
    const ListSnapshot list = Snapshot(f.state);
    EXPECT_EQ(list.lines, (std::vector<std::string>{"Alpha.nes", "beta.nes"}));
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(list.totals.countText, "2");
}

// No file is collected, so there is no total to take a percentage of. An archive that gives no
// entry differs: it was collected and counts. A folder without ROMs is still listed with success,
// unlike one that cannot be read.
TEST(PathScan, EmptyFolderLeavesNoSelectionAndReportsNoProgress) {
    ScanFixture f;
    WriteBytes(f.Rom("notes.txt"), testing::TextBytes("no roms here"));
    const ScanOutcome scan = RunScan(f.state, f.trace.Reports());
    EXPECT_TRUE(scan.listed);
    EXPECT_TRUE(scan.messages.empty());
    EXPECT_EQ(f.state.catalogue.count(), 0);
    EXPECT_EQ(Snapshot(f.state).selected, -1);
    // The bar stays where it was.
    EXPECT_TRUE(f.trace.percents.empty());
    const ListSnapshot list = Snapshot(f.state);
    EXPECT_TRUE(list.lines.empty());
    EXPECT_EQ(list.selected, -1);
}

TEST(PathScan, UnreadableFolderIsReportedAndEmptiesTheCatalogue) {
    ScanFixture f;
    WriteBytes(f.Rom("a.nes"), InesImage(64));
    // A first scan that succeeds puts one entry in the catalogue, so the count of 0 at the end
    // shows that the failed scan cleared it.
    ASSERT_TRUE(RunScan(f.state, f.trace.Reports()).listed);
    ASSERT_EQ(f.state.catalogue.count(), 1);

    f.state.settings.rompath = f.dir.Dir() + "missing/";
    const ScanOutcome scan = RunScan(f.state, {});
    EXPECT_FALSE(scan.listed);
    ASSERT_EQ(scan.messages.size(), 1u);
    EXPECT_EQ(testing::ShownOf(scan.messages[0]),
              (testing::Shown{"Error!", "Unable To Read\nFiles In Path", MessageStyle::OkExclamation}));
    EXPECT_EQ(f.state.catalogue.count(), 0);
    EXPECT_EQ(Snapshot(f.state, 0).selected, -1);
    EXPECT_FALSE(f.state.romPathListed);
}

// Stops a second scan halfway and checks that neither its own two files nor the five entries of
// the scan before it remain. A stop is no error: it gives no message, and it is told from a
// failure by the stopped flag.
TEST(PathScan, AStoppedScanKeepsNothingOfWhatItSaw) {
    ScanFixture f;
    for (const char* name : {"a.nes", "b.nes", "c.nes", "d.nes", "e.nes"}) WriteBytes(f.Rom(name), InesImage(64));
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    ASSERT_EQ(f.state.catalogue.count(), 5);
    // Stopped from its own report after the second file: the third is not taken.
    std::atomic_bool halted{false};
    Progress progress = f.trace.Reports();
    // A copy of the recording callback, taken before progress.percent is replaced. The new one
    // calls this copy, so the trace still sees every percentage.
    const auto percent = progress.percent;
    progress.percent = [&](int reached) {
        percent(reached);
        // With five files each one is worth 20, so 40 is reported after the second.
        if (reached == 40) halted = true;
    };
    // Progress holds only a pointer to the flag, so halted has to live until the scan has
    // returned.
    progress.halted = &halted;
    const ScanOutcome scan = RunScan(f.state, progress);
    EXPECT_TRUE(scan.stopped);
    EXPECT_FALSE(scan.listed);
    EXPECT_TRUE(scan.messages.empty());
    EXPECT_EQ(f.trace.percents, (std::vector<int>{20, 40}));
    EXPECT_EQ(f.state.catalogue.count(), 0);
    EXPECT_EQ(Snapshot(f.state, 0).selected, -1);
    EXPECT_FALSE(f.state.romPathListed);
    EXPECT_TRUE(f.state.romFolderStamps.empty());
    EXPECT_TRUE(f.state.notTaken.empty());
    EXPECT_TRUE(Snapshot(f.state).lines.empty());
}

TEST(PathScan, AStoppedScanLeavesTheScanCacheAsItWas) {
    ScanFixture f;
    std::vector<std::string> roms;
    for (const char* name : {"a.nes", "b.nes", "c.nes", "d.nes", "e.nes"}) {
        roms.push_back(f.Rom(name));
        // The image's second argument is the number of names so far, 1 to 5, so each file gets its
        // own content. Setting the write time back a minute does not set back the time of the
        // inode's last change, which the system sets itself, hence the wait after the loop.
        WriteBytes(roms.back(), InesImage(64, static_cast<uint8_t>(roms.size())));
        std::filesystem::last_write_time(roms.back(),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    }
    // Settled, so that the cache keeps what it finds in them.
    testing::WaitUntilChangedAgo(roms, std::chrono::nanoseconds(kSettledNs));
    const std::string cacheDir = f.dir.Dir() + "cache/";
    std::filesystem::create_directory(cacheDir);
    const std::string file = ScanCacheFileFor(cacheDir, f.state.settings.rompath);
    ASSERT_EQ(ScanRomPathCached(PlainTables(f.state), {}, cacheDir).entries.size(), 5u);
    const testing::Bytes cached = testing::ReadBytes(file);
    // If the first scan had kept nothing, the comparisons below would hold without proving
    // anything.
    ASSERT_FALSE(cached.empty());
    // Stopped after two files: the records of the other three stay.
    std::atomic_bool halted{false};
    // The flag is only ever raised: once 40 has been reached, halted keeps it set whatever
    // percentage might follow.
    const ScanResult stopped = ScanRomPathCached(
        PlainTables(f.state), [&](int percent) { halted = halted || percent >= 40; }, cacheDir, &halted);
    EXPECT_TRUE(stopped.stopped);
    // The scan itself returns the two entries it had read. It is RunScan that throws them away, as
    // the test before this one shows.
    EXPECT_EQ(stopped.entries.size(), 2u);
    EXPECT_EQ(testing::ReadBytes(file), cached);
    EXPECT_EQ(ScanRomPathCached(PlainTables(f.state), {}, cacheDir).entries.size(), 5u);
    // A full scan after the stopped one leaves the same bytes, so no record was lost or changed on
    // the way.
    EXPECT_EQ(testing::ReadBytes(file), cached);
}

// The 259 bytes that a path of the settings holds are no limit of the ROMs in it: a file whose path
// reaches them and one a byte past are both taken.
TEST(PathScan, PathsOnEitherSideOfTheSettingsPathLimitAreTaken) {
    ScanFixture f;
    std::string deep = f.state.settings.rompath;
    while (deep.size() < 240) deep += "d123456789/";
    // The path is lengthened by folders of 10 letters, 11 bytes with the slash, so it passes 240
    // bytes while no single name comes near the limit of a name.
    std::filesystem::create_directories(deep);
    f.state.settings.rompath = deep;
    // Fills the path up to the limit exactly: the folder, these letters and the 4 bytes of ".nes"
    // make kPathMax together. The "b" in the second file's name takes it one byte past.
    const std::string fits(kPathMax - deep.size() - 4, 'a');
    WriteBytes(deep + fits + ".nes", InesImage(64));
    WriteBytes(deep + fits + "b.nes", InesImage(64));
    const auto byName = f.ScanByFileName();
    EXPECT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName.count(fits + "b.nes"), 1u);
}

TEST(PathScan, ReturnsTheEntriesOrItsFailure) {
    ScanFixture f;
    const Bytes image = InesImage(1024, 1);
    WriteBytes(f.Rom("b.nes"), image);
    WriteBytes(f.Rom("a.nes"), image);
    const ScanTables tables = PlainTables(f.state);
    std::vector<int> percents;
    const ScanResult scan = ScanRomPath(tables, [&](int percent) { percents.push_back(percent); });
    EXPECT_TRUE(scan.listed);
    ASSERT_EQ(scan.entries.size(), 2u);
    EXPECT_EQ(percents, (std::vector<int>{50, 100}));
    // The two files are the same ROM, so both entries must have the CRC of the image without its
    // 16-byte header, here cut off by hand.
    for (const RomEntry& entry : scan.entries) EXPECT_EQ(entry.crc, ZlibCrc(Bytes(image.begin() + 16, image.end())));
    // The scan itself touches no table: sorting and showing are the job's.
    EXPECT_TRUE(f.state.catalogue.entries.empty());

    f.state.settings.rompath = f.dir.Dir() + "missing/";
    // The tables are made again because rompath has changed. A folder that cannot be read gives a
    // result equal to an empty one: not listed, not stopped, with no entries and no files named.
    EXPECT_EQ(ScanRomPath(PlainTables(f.state)), ScanResult{});
}

}  // namespace
}  // namespace tarvelin
