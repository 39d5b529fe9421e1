// A zip member read in one step with libdeflate must give what zlib's stream gives, on any archive:
// the same bytes, the same size read, the same verdict on its CRC.
#include <gtest/gtest.h>

#include "catalogue/MemberReads.h"
#include "catalogue/ZipMember.h"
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
using testing::ZlibCrc;

// The archive of one deflated member of the given compressed bytes, declaring size and crc.
Bytes ZipOfDeflated(const Bytes& compressed, uint32_t size, uint32_t crc) {
    TempDir scratch;
    testing::WriteDeflatedZip(scratch.File("raw.zip"), "g.nes", compressed, size, crc);
    return testing::ReadBytes(scratch.File("raw.zip"));
}

TEST(ZipMember, OneStepInflateGivesWhatTheStreamGivesOnAnyArchive) {
    const Bytes image = InesImage(70001, 6);
    const Bytes compressed = testing::RawDeflate(image);
    const uint32_t crc = ZlibCrc(image);
    const auto size = static_cast<uint32_t>(image.size());
    const Bytes large = InesImage(3u << 20, 8);
    const Bytes largeCompressed = testing::RawDeflate(large);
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
