// A ROM's identity: the CRC-32 after the 16-byte header, its key text, and the mapper number.
#include "catalogue/RomIdentity.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::TempDir;
using testing::WriteText;

// Checks what is read from a ROM's bytes: the CRC-32 that identifies its image, that number's key
// text, and the mapper and length its header declares. UpdateCrc32 is held against a known value
// and against zlib first, and RomImageCrc then against numbers from the same two sources. The
// header tests put twelve bytes behind the magic and cover iNES, NES 2.0 and headers with leftover
// text. BytesOf copies by the string's length, so zero bytes within a header survive. Random data
// comes from fixed seeds, so a failure can be repeated.
std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(RomIdentity, CrcContinuesOverPieces) {
    const std::vector<uint8_t> check = BytesOf("123456789");
    // 0xCBF43926 is the standard check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(UpdateCrc32(0, check), 0xCBF43926u);
    const std::span<const uint8_t> all(check);
    // The CRC of "1234" is the starting value for "56789". Ending at the same number is what
    // allows data to be fed in blocks.
    EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, all.first(4)), all.subspan(4)), 0xCBF43926u);
    // No bytes leave the earlier value unchanged.
    EXPECT_EQ(UpdateCrc32(0, {}), 0u);
}

// The fast CRC works in wide steps on aligned words; the lengths and starts that are no multiple of
// them, and a CRC carried on from earlier pieces, must give zlib's numbers.
TEST(RomIdentity, CrcMatchesZlibAtAnyLengthStartAndEarlierValue) {
    std::mt19937 random(11);
    // Large enough for any piece taken below: a start of at most 63 and a length of at most
    // 199999.
    std::vector<uint8_t> bytes(300000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // Lengths just below, at and just above powers of two, where a loop in wide steps hands over
    // to the one for the remaining bytes.
    std::vector<std::size_t> lengths = {0, 1, 2, 3, 7, 8, 15, 16, 17, 31, 63, 64, 65, 255, 256, 4095, 4096, 65537};
    for (int i = 0; i < 200; ++i) lengths.push_back(random() % 200000);
    for (const std::size_t length : lengths) {
        // Moves the start off word alignment: start 37 with length 65537 covers bytes 37 to 65573.
        const std::size_t start = random() % 64;
        const uint32_t earlier = static_cast<uint32_t>(random());
        SCOPED_TRACE(::testing::Message() << "length " << length << " from " << start << " after " << earlier);
        const std::span<const uint8_t> piece(bytes.data() + start, length);
        // zlib takes and returns the finished CRC, so the earlier value can go to both functions
        // as it is.
        const auto zlib = static_cast<uint32_t>(::crc32(earlier, piece.data(), static_cast<uInt>(piece.size())));
        EXPECT_EQ(UpdateCrc32(earlier, piece), zlib);
    }
}

TEST(RomIdentity, CrcCoversOnlyTheBytesAfterTheHeader) {
    std::mt19937 random(7);
    std::string big(200000, '\0');  // several read blocks
    for (char& c : big) c = static_cast<char>(random());
    // The expected value comes from zlib over the 199984 bytes past the header, not from the code
    // under test.
    const uint32_t bigCrc = static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(big.data()) + 16, static_cast<uInt>(big.size() - 16)));
    struct Case {
        const char* name;
        std::string file;
        uint32_t crc;
    };
    // The first two rows differ only in the header and must give one CRC. With 16 bytes or fewer
    // there is no image, and the CRC is 0. The literal is split after \x1a because a hex escape
    // takes in every hex digit that follows, here the 0.
    const Case cases[] = {
        {"check value after a header",
         "NES\x1a"
         "0123456789ab"
         "123456789",
         0xCBF43926u},
        {"other header, same image", std::string(16, '\xff') + "123456789", 0xCBF43926u},
        {"one byte after the header", std::string(16, 'h') + "a", 0xE8B7BE43u},
        {"exactly 16 bytes", std::string(16, 'h'), 0},
        {"shorter than the header", "NES", 0},
        {"empty", "", 0},
        {"large", big, bigCrc},
    };
    for (const auto& c : cases) EXPECT_EQ(RomImageCrc(BytesOf(c.file)), c.crc) << c.name;
}

// Leading zeros are kept, so the key has one width for any CRC: 0xABC gives "00000abc".
TEST(RomIdentity, KeyTextIsEightLowerCaseDigits) {
    EXPECT_EQ(CrcKeyText(0), "00000000");
    EXPECT_EQ(CrcKeyText(0xCBF43926u), "cbf43926");
    EXPECT_EQ(CrcKeyText(0xABCu), "00000abc");
    EXPECT_EQ(CrcKeyText(0xFFFFFFFFu), "ffffffff");
}

TEST(RomIdentity, MapperOfInesNes2AndDirtyHeaders) {
    struct Case {
        const char* name;
        // Index 0 is header byte 4, so the mapper's bytes 6 and 7 are at 2 and 3.
        std::string header;  // bytes 4 to 15, behind the magic
        uint32_t mapper;
    };
    // Strings with zero bytes need their length given, as a plain literal would end at the first
    // one.
    const std::string zeros8(8, '\0');
    // The high nibble of byte 6 is the mapper's low digit and that of byte 7 the next: 0x40 and
    // 0x10 give 0x14, which is 20. NES 2.0 adds the low nibble of byte 8: 0x50, 0x28 and 0x03 give
    // 0x325. In a header with leftover text byte 7 is ignored: "DiskDude!" puts 0x44 there, and
    // the mapper stays 2 instead of 0x42. Bytes 12 to 15 count as leftovers only outside NES 2.0.
    const Case cases[] = {
        {"iNES, mapper 0", std::string("\x02\x01\x00\x00", 4) + zeros8, 0},
        {"iNES, mapper 4", std::string("\x02\x01\x40\x00", 4) + zeros8, 4},
        {"iNES, high nibble in byte 7", std::string("\x02\x01\x40\x10", 4) + zeros8, 20},
        {"iNES, largest", std::string("\x02\x01\xF0\xF0", 4) + zeros8, 255},
        {"VS System bit is no mapper bit", std::string("\x02\x01\x40\x01", 4) + zeros8, 4},
        {"PlayChoice bit is no mapper bit", std::string("\x02\x01\x10\x02", 4) + zeros8, 1},
        {"NES 2.0, mapper 0", std::string("\x02\x01\x00\x08", 4) + zeros8, 0},
        {"NES 2.0, mapper 4", std::string("\x02\x01\x40\x08", 4) + zeros8, 4},
        {"NES 2.0, plane bits of byte 8", std::string("\x02\x01\x50\x28\x03\x00\x00\x00\x00\x00\x00\x00", 12), 0x325},
        {"NES 2.0 with bytes 12 to 15 set", std::string("\x02\x01\x40\x18\x00\x00\x00\x00\x01\x02\x03\x04", 12), 0x14},
        {"DiskDude! leftover text", std::string("\x02\x01\x20\x44") + "iskDude!", 2},
        {"leftover text in bytes 12 to 15 only", std::string("\x02\x01\x20\x40\x00\x00\x00\x00", 8) + "abcd", 2},
        {"reserved bits of byte 7 (0x04)", std::string("\x02\x01\x30\x14", 4) + zeros8, 3},
    };
    for (const auto& c : cases) {
        // A miscounted literal would test another header than its row says.
        ASSERT_EQ(c.header.size(), 12u) << c.name;
        EXPECT_EQ(InesMapperOf(BytesOf("NES\x1a" + c.header)), c.mapper) << c.name;
    }
}

TEST(RomIdentity, DeclaredLengthOfInesAndNes2Headers) {
    struct Case {
        const char* name;
        std::string header;  // bytes 4 to 15, behind the magic
        // The whole file: header, trainer if there is one, PRG and CHR.
        uint64_t length;
    };
    const std::string zeros8(8, '\0'), zeros4(4, '\0');
    // PRG counts in 16384 bytes, CHR in 8192. In NES 2.0 byte 9 holds the counts' high digits:
    // 0x21 makes PRG 0x100 and CHR 0x200 banks. A digit of F selects the exponent form: 0x29 is
    // exponent 10 and multiplier 1 * 2 + 1, so 3072 bytes. 0xFC would be 2^63 and comes back as
    // kMaxRomSize + 1.
    const Case cases[] = {
        {"iNES, 2 PRG and 1 CHR banks", std::string("\x02\x01\x00\x00", 4) + zeros8, 16 + 32768 + 8192},
        {"iNES, CHR RAM", std::string("\x08\x00\x40\x00", 4) + zeros8, 16 + 131072},
        {"iNES with a trainer", std::string("\x01\x01\x04\x00", 4) + zeros8, 16 + 512 + 16384 + 8192},
        {"iNES, the largest counts", std::string("\xFF\xFF\x00\x00", 4) + zeros8, 16 + 255 * 16384 + 255 * 8192},
        {"DiskDude! text is no NES 2.0 size", std::string("\x02\x01\x20\x44") + "iskDude!", 16 + 32768 + 8192},
        {"NES 2.0, sizes past 255 banks", std::string("\x00\x00\x00\x08\x00\x21\x00\x00", 8) + zeros4,
         16 + 256 * 16384 + 512 * 8192},
        {"NES 2.0, exponent form: 2^10 * 3 and 2^4 * 1", std::string("\x29\x10\x00\x08\x00\xFF\x00\x00", 8) + zeros4,
         16 + 3072 + 16},
        {"NES 2.0, an exponent past any ROM", std::string("\xFC\x00\x00\x08\x00\x0F\x00\x00", 8) + zeros4,
         kMaxRomSize + 1},
    };
    for (const Case& c : cases) {
        // Must come before the copy, which writes as many bytes as the row has and would run past
        // the array with a longer one.
        ASSERT_EQ(c.header.size(), 12u) << c.name;
        uint8_t header[kInesHeaderSize] = {'N', 'E', 'S', 0x1A};
        std::copy(c.header.begin(), c.header.end(), header + 4);
        EXPECT_EQ(InesDeclaredLength(header), c.length) << c.name;
    }
}

TEST(RomIdentity, ShortImageHasNoBytesBeyondItsEnd) {
    // The missing byte counts as zero, so byte 6 alone gives mapper 4.
    EXPECT_EQ(InesMapperOf(std::vector<uint8_t>{'N', 'E', 'S', 0x1A, 1, 1, 0x40}), 4u);  // no byte 7
    EXPECT_EQ(InesMapperOf(std::vector<uint8_t>{'N', 'E', 'S', 0x1A, 1, 1}), 0u);
    EXPECT_EQ(InesMapperOf({}), 0u);
}

// All four bytes must be present and equal; three matching ones are not enough.
TEST(RomIdentity, InesMagic) {
    EXPECT_TRUE(HasInesMagic(BytesOf("NES\x1a")));
    EXPECT_FALSE(HasInesMagic(BytesOf("NES\x1b....")));
    EXPECT_FALSE(HasInesMagic(BytesOf("NES")));
}

}  // namespace
}  // namespace tarvelin
