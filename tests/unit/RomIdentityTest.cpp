// A ROM's identity: the CRC-32 after the 16-byte header, its key text, and the mapper number.
#include "catalogue/RomIdentity.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>

#include "TestFiles.h"

namespace tarvelin {
namespace {

using testing::TempDir;
using testing::WriteText;

// Each char becomes one byte, so '\xff' turns into 255 whether char is signed or not.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The result of one call is the start value of the next, so a file can be read in blocks: "1234"
// and then "56789" give the same value as all nine digits at once. An empty piece returns the
// start value unchanged.
TEST(RomIdentity, CrcContinuesOverPieces) {
    const std::vector<uint8_t> check = Bytes("123456789");
    EXPECT_EQ(UpdateCrc32(0, check), 0xCBF43926u);
    const std::span<const uint8_t> all(check);
    EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, all.first(4)), all.subspan(4)), 0xCBF43926u);
    EXPECT_EQ(UpdateCrc32(0, {}), 0u);
}

TEST(RomIdentity, CrcCoversOnlyTheBytesAfterTheHeader) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string big(200000, '\0');  // several read blocks
    for (char& c : big) c = static_cast<char>(random());
    // zlib works out the expected value independently, starting 16 bytes in, as the image CRC
    // does.
    const uint32_t bigCrc = static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(big.data()) + 16, static_cast<uInt>(big.size() - 16)));
    struct Case {
        const char* name;
        std::string file;
        uint32_t crc;
    };
    // The header's content doesn't matter, only its length: the first two cases differ in all 16
    // bytes before the digits and share a CRC. The literal is split after "\x1a" because the hex
    // escape would otherwise take in the digits behind it. With nothing after the header the CRC
    // is 0.
    const Case cases[] = {
        {"check value after a header", "NES\x1a" "0123456789ab" "123456789", 0xCBF43926u},
        {"other header, same image", std::string(16, '\xff') + "123456789", 0xCBF43926u},
        {"one byte after the header", std::string(16, 'h') + "a", 0xE8B7BE43u},
        {"exactly 16 bytes", std::string(16, 'h'), 0},
        {"shorter than the header", "NES", 0},
        {"empty", "", 0},
        {"large", big, bigCrc},
    };
    for (const auto& c : cases) EXPECT_EQ(RomImageCrc(Bytes(c.file)), c.crc) << c.name;
}

// Keys are compared as text with the database's lines, so zero padding and lower case are part of
// the match: 0xABC has to become "00000abc".
TEST(RomIdentity, KeyTextIsEightLowerCaseDigits) {
    EXPECT_EQ(CrcKeyText(0), "00000000");
    EXPECT_EQ(CrcKeyText(0xCBF43926u), "cbf43926");
    EXPECT_EQ(CrcKeyText(0xABCu), "00000abc");
    EXPECT_EQ(CrcKeyText(0xFFFFFFFFu), "ffffffff");
}

// The mapper is the high half of byte 6 plus all of byte 7. 0x40 and 0x10 give 4 + 16 = 20, and
// 0xF0 and 0xFF give 15 + 255 = 270, so the result needs more than eight bits.
TEST(RomIdentity, MapperAddsByte7Whole) {
    struct Case {
        uint8_t byte6, byte7;
        uint32_t mapper;
    };
    const Case cases[] = {
        {0x40, 0x10, 20}, {0xF0, 0xFF, 270}, {0x01, 0x44, 68}, {0x0F, 0x00, 0}, {0x10, 0x00, 1}, {0x00, 0x00, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InesMapperNumber(c.byte6, c.byte7), c.mapper) << int(c.byte6) << " " << int(c.byte7);
        // The other bytes stay zero, so InesMapperOf is seen to work without the "NES" magic.
        std::vector<uint8_t> header(16, 0);
        header[6] = c.byte6;
        header[7] = c.byte7;
        EXPECT_EQ(InesMapperOf(header), c.mapper);
    }
}

// A byte past the end counts as zero. Seven bytes still give 4 from the 0x40 in byte 6; six bytes
// or none give 0.
TEST(RomIdentity, ShortImageHasNoBytesBeyondItsEnd) {
    EXPECT_EQ(InesMapperOf(std::vector<uint8_t>{'N', 'E', 'S', 0x1A, 1, 1, 0x40}), 4u);  // no byte 7
    EXPECT_EQ(InesMapperOf(std::vector<uint8_t>{'N', 'E', 'S', 0x1A, 1, 1}), 0u);
    EXPECT_EQ(InesMapperOf({}), 0u);
}

// Four bytes are enough, and the fourth must be 0x1A; three matching letters alone don't count.
TEST(RomIdentity, InesMagic) {
    EXPECT_TRUE(HasInesMagic(Bytes("NES\x1a")));
    EXPECT_FALSE(HasInesMagic(Bytes("NES\x1b....")));
    EXPECT_FALSE(HasInesMagic(Bytes("NES")));
}

}  // namespace
}  // namespace tarvelin
