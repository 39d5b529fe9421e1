// Archives beyond the plain zip: 7z archives in the scan, taken by the zip's rules, and the one-step
// inflate of modest zip members, which must give what zlib's stream gives on any archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <zip.h>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "catalogue/PathScan.h"
#include "catalogue/ZipMember.h"
#include "support/MemberReads.h"
#include "support/RecordingWindow.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

using testing::Bytes;
using testing::HeldMember;
using testing::InesImage;
using testing::MemberRead;
using testing::StreamedMember;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteSevenZip;
using testing::ZlibCrc;

struct Folder {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());

    Folder() {
        std::filesystem::create_directory(dir.Path() / "roms");
        state.settings.rompath = dir.Dir() + "roms/";
        state.mappers.values = {0};
        state.settings.cleanlist = 0;
    }
    std::string Rom(const std::string& name) const { return state.settings.rompath + name; }
    ScanResult Scan() const {
        return ScanRomPath({state.settings, state.mappers, state.mainDatabase, state.customDatabase});
    }
};

std::map<std::string, RomEntry> ByName(const ScanResult& scan) {
    std::map<std::string, RomEntry> byName;
    for (const RomEntry& entry : scan.entries) byName[entry.fileName] = entry;
    return byName;
}

Bytes Padded(Bytes image) {
    image.resize((image.size() + 3) & ~std::size_t{3}, 0);
    return image;
}

TEST(PathScan, SevenZipArchiveGivesTheEntryOfItsZipForm) {
    struct Case {
        std::size_t length;
        const char* compression;
    };
    const Case cases[] = {
        {40977, "store"}, {40977, "deflate"}, {40977, "bzip2"}, {40977, "lzma1"}, {40977, "lzma2"},
        {40977, "ppmd"},  {8, "lzma2"},       {16, "lzma2"},    {17, "lzma2"},    {262160, "lzma2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " bytes, " << c.compression);
        Folder f;
        const Bytes image = InesImage(c.length, 3, 0x40, 0x10);
        testing::WriteZippedRom(f.Rom("Game (U).zip"), "game.nes", image);
        WriteSevenZip(f.Rom("Game (U).7z"), {{"game.nes", image}}, c.compression);
        const auto byName = ByName(f.Scan());
        ASSERT_EQ(byName.size(), 2u);
        RomEntry zipped = byName.at("Game (U).zip"), sevenZipped = byName.at("Game (U).7z");
        EXPECT_EQ(sevenZipped.crc, ZlibCrc(Padded(image), 16));
        EXPECT_EQ(sevenZipped.defaults.size, Padded(image).size());
        sevenZipped.fileName = zipped.fileName;
        EXPECT_EQ(sevenZipped, zipped);
    }
}

TEST(PathScan, SevenZipArchivesAreTakenAndRefusedAsZipsAre) {
    Folder f;
    const Bytes image = InesImage(5000, 2);
    WriteSevenZip(f.Rom("GAME.7Z"), {{"game.nes", image}});
    WriteSevenZip(f.Rom("Pack (U).7z"), {{"roms/Pack.NES", image}});
    WriteSevenZip(f.Rom("readme.7z"), {{"readme.txt", testing::TextBytes("hello")}, {"game.nes", image}});
    WriteSevenZip(f.Rom("empty.7z"), {});
    WriteBytes(f.Rom("text.7z"), testing::TextBytes("7z but not really"));
    const Bytes valid = testing::SevenZippedRomBytes("game.nes", image);
    WriteBytes(f.Rom("half.7z"), Bytes(valid.begin(), valid.begin() + valid.size() / 2));
    WriteBytes(f.Rom("header only.7z"), Bytes(valid.begin(), valid.begin() + 32));
    // Declared one word past the cap, in a few KiB: refused before a byte of it is inflated.
    WriteSevenZip(f.Rom("huge.7z"), {{"huge.nes", Bytes((64u << 20) + 4, 0)}}, "deflate");
    // The name says which reader: a 7z archive named .zip is no zip, and the other way round.
    WriteBytes(f.Rom("seven.zip"), valid);
    WriteBytes(f.Rom("zip.7z"), testing::ZippedRomBytes("game.nes", image));

    const ScanResult scan = f.Scan();
    const auto byName = ByName(scan);
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName.at("GAME.7Z").fullName, "GAME.7Z");  // only the lower-case ".7z" is cut
    EXPECT_EQ(byName.at("Pack (U).7z").fullName, "Pack (U)");
    for (const auto& [name, entry] : byName) EXPECT_EQ(entry.crc, ZlibCrc(Padded(image), 16)) << name;

    std::map<std::string, NotTakenReason> reasons;
    for (const NotTakenFile& file : scan.notTaken) reasons[file.name] = file.why;
    const std::map<std::string, NotTakenReason> expected = {
        {"readme.7z", NotTakenReason::FirstMemberNotNes},   {"empty.7z", NotTakenReason::DamagedArchive},
        {"text.7z", NotTakenReason::NotA7zArchive},         {"half.7z", NotTakenReason::DamagedArchive},
        {"header only.7z", NotTakenReason::DamagedArchive}, {"huge.7z", NotTakenReason::TooLarge},
        {"seven.zip", NotTakenReason::NotAnArchive},        {"zip.7z", NotTakenReason::NotA7zArchive},
    };
    EXPECT_EQ(reasons, expected);
    EXPECT_STREQ(NotTakenText(NotTakenReason::NotA7zArchive), "not a 7z archive");
}

// A 7z member whose bytes were damaged after it was written: as a zip member with a bad CRC, the scan
// takes what it gives, and the member is not complete, so that the build leaves it out.
TEST(PathScan, DamagedSevenZipMemberGivesItsBytesButIsNotComplete) {
    Folder f;
    const Bytes image = InesImage(3000, 4);
    Bytes damaged = testing::SevenZippedRomBytes("game.nes", image, "store");
    // A stored member's bytes follow the 32-byte signature header as they are.
    ASSERT_TRUE(std::equal(image.begin(), image.end(), damaged.begin() + 32));
    damaged[32 + 1000] ^= 0xFF;
    WriteBytes(f.Rom("damaged.7z"), damaged);
    Bytes read = image;
    read[1000] ^= 0xFF;

    const auto byName = ByName(f.Scan());
    ASSERT_EQ(byName.count("damaged.7z"), 1u);
    EXPECT_EQ(byName.at("damaged.7z").crc, ZlibCrc(Padded(read), 16));
    ZipMember member;
    ASSERT_EQ(ReadFirstZipMember(f.Rom("damaged.7z"), true, member), ZipMemberStatus::Read);
    EXPECT_EQ(member.bytesRead, image.size());
    EXPECT_FALSE(member.complete);
    WriteSevenZip(f.Rom("undamaged.7z"), {{"game.nes", image}}, "store");
    ASSERT_EQ(ReadFirstZipMember(f.Rom("undamaged.7z"), true, member), ZipMemberStatus::Read);
    EXPECT_TRUE(member.complete);
    EXPECT_EQ(member.bytes, Padded(image));
}

// The raw deflate stream of bytes, as a zip member holds it.
Bytes RawDeflated(const Bytes& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A zip archive of one deflated member whose compressed bytes are given, and whose headers declare
// size and crc whatever those bytes inflate to.
Bytes ZipOfDeflated(const Bytes& compressed, uint32_t size, uint32_t crc) {
    TempDir scratch;
    const std::string path = scratch.File("raw.zip");
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    EXPECT_EQ(zipOpenNewFileInZip2(zip, "g.nes", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 1),
              ZIP_OK);
    if (!compressed.empty())
        EXPECT_EQ(zipWriteInFileInZip(zip, compressed.data(), static_cast<unsigned>(compressed.size())), ZIP_OK);
    EXPECT_EQ(zipCloseFileInZipRaw(zip, size, crc), ZIP_OK);
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return testing::ReadBytes(path);
}

void PrintTo(const MemberRead& r, std::ostream* out) {
    *out << "status " << static_cast<int>(r.status) << ", " << r.member.name << " of " << r.member.size << " crc "
         << r.member.crc << ", " << r.member.bytesRead << " read" << (r.member.complete ? " completely" : "") << ", "
         << r.member.bytes.size() << " held, " << r.streamed.size() << " streamed";
}

TEST(ZipMember, OneStepInflateGivesWhatTheStreamGivesOnAnyArchive) {
    const Bytes image = InesImage(70001, 6);
    const Bytes compressed = RawDeflated(image);
    const uint32_t crc = ZlibCrc(image);
    const auto size = static_cast<uint32_t>(image.size());
    const Bytes large = InesImage(3u << 20, 8);
    const Bytes largeCompressed = RawDeflated(large);
    std::vector<std::pair<std::string, Bytes>> archives = {
        {"whole", ZipOfDeflated(compressed, size, crc)},
        {"bad CRC", ZipOfDeflated(compressed, size, crc ^ 1)},
        {"declared one byte short",
         ZipOfDeflated(compressed, size - 1, ZlibCrc(Bytes(image.begin(), image.end() - 1)))},
        {"declared one byte long", ZipOfDeflated(compressed, size + 1, crc)},
        {"declared a third", ZipOfDeflated(compressed, size / 3, crc)},
        {"stream cut short",
         ZipOfDeflated(Bytes(compressed.begin(), compressed.begin() + compressed.size() / 2), size, crc)},
        {"stream followed by garbage", ZipOfDeflated(
                                           [&] {
                                               Bytes c = compressed;
                                               c.resize(c.size() + 100, 0xA5);
                                               return c;
                                           }(),
                                           size, crc)},
        {"empty stream", ZipOfDeflated({}, size, crc)},
        {"past the one-step size", testing::ZippedRomBytes("g.nes", InesImage((5u << 20) + 3, 7))},
        {"stored",
         [&] {
             TempDir d;
             testing::WriteZip(d.File("s.zip"), {{.name = "g.nes", .data = image, .deflate = false}});
             return testing::ReadBytes(d.File("s.zip"));
         }()},
        {"encrypted",
         [&] {
             TempDir d;
             testing::WriteZip(d.File("e.zip"), {{.name = "g.nes", .data = image, .password = "pw"}});
             return testing::ReadBytes(d.File("e.zip"));
         }()},
    };
    // Damage anywhere in the compressed bytes: the local header of "g.nes" is 35 bytes.
    const Bytes whole = archives.front().second;
    for (std::size_t at = 35; at < 35 + compressed.size(); at += 211) {
        Bytes damaged = whole;
        damaged[at] ^= 0x5A;
        archives.emplace_back("a byte changed at " + std::to_string(at), damaged);
    }
    // The scan's buffer of 1 MiB, grown by the members read in one step before: what a damaged member
    // gives must not depend on what came before it.
    std::vector<uint8_t> scanBuffer(1u << 20);
    for (const auto& [name, bytes] : archives) {
        SCOPED_TRACE(name);
        TempDir d;
        const std::string path = d.File("g.zip");
        WriteBytes(path, bytes);
        const MemberRead streamed = StreamedMember(path, InflateWay::PieceByPiece, 1u << 20);
        EXPECT_EQ(StreamedMember(path, InflateWay::WholeWhenModest, 1u << 20), streamed);
        EXPECT_EQ(StreamedMember(path, InflateWay::WholeWhenModest, scanBuffer), streamed);
        // minizip drops the bytes of a read that meets damage, so smaller pieces may give more.
        EXPECT_EQ(StreamedMember(path, InflateWay::WholeWhenModest, 4096),
                  StreamedMember(path, InflateWay::PieceByPiece, 4096));
        const MemberRead held = HeldMember(path, InflateWay::PieceByPiece);
        EXPECT_EQ(HeldMember(path, InflateWay::WholeWhenModest), held);
        if (name == "whole") {
            EXPECT_TRUE(held.member.complete);
            EXPECT_EQ(streamed.streamed, image);
        }
    }
}

}  // namespace
}  // namespace tarvelin
