// The byte helpers under the file formats: UTF-8 sequences and cuts, little-endian numbers, hex digits.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/Bytes.h"
#include "common/Texts.h"
#include "common/Utf8.h"

namespace tarvelin {
namespace {

TEST(Utf8, SequenceLength) {
    struct Case {
        const char* name;
        std::string text;
        // Length of the first character alone, so "a" followed by a two-byte character gives 1; 0
        // means that no valid character starts the text.
        std::size_t length;
    };
    // Neighbours mark the limits: F4 8F BF BF is U+10FFFF and gives 4, F4 90 80 80 would be
    // U+110000 and gives 0. C0 AF spells "/" in two bytes where one is enough, so it is refused.
    // The NUL is built with a count because a plain literal would end at it and be empty.
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "a\xC3\xA9", 1},
        {"NUL", std::string(1, '\0'), 1},
        {"two bytes", "\xC3\xA9x", 2},
        {"three bytes", "\xE2\x82\xAC", 3},
        {"four bytes", "\xF0\x9F\x8E\xAE", 4},
        {"highest character", "\xF4\x8F\xBF\xBF", 4},
        {"stray continuation byte", "\x80", 0},
        {"overlong two bytes", "\xC0\xAF", 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"no such lead byte", "\xF8\x88\x80\x80\x80", 0},
        {"cut short", "\xE2\x82", 0},
        {"ASCII where a continuation byte belongs", "\xE2\x82x", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8SequenceLength(c.text), c.length) << c.name;
}

TEST(Utf8, CutLengthNeverCutsThroughACharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        // Bytes that remain: as many as fit in maxBytes without splitting a character.
        std::size_t kept;
    };
    // With "ab" and a three-byte character, a limit of 4 falls inside the character, so the cut
    // moves back to 2. In a run of stray continuation bytes no lead byte is near enough, and the
    // cut stays at the limit. The literal before "cd" is split because c and d are hex digits and
    // would join the \xA9 escape.
    const Case cases[] = {
        {"shorter than the limit", "abc", 5, 3},
        {"exactly the limit", "abc", 3, 3},
        {"ASCII cut", "abcdef", 4, 4},
        {"cut after a whole character",
         "ab\xC3\xA9"
         "cd",
         4, 4},
        {"cut through two bytes", "abc\xC3\xA9", 4, 3},
        {"cut through three bytes, after its first", "ab\xE2\x82\xAC", 3, 2},
        {"cut through three bytes, after its second", "ab\xE2\x82\xAC", 4, 2},
        {"cut through four bytes", "a\xF0\x9F\x8E\xAE", 4, 1},
        {"a character at the very start", "\xF0\x9F\x8E\xAE", 2, 0},
        {"more continuation bytes than a character has", "a\x80\x80\x80\x80\x80", 4, 4},
        {"a limit of nothing", "abc", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8CutLength(c.text, c.maxBytes), c.kept) << c.name;
}

TEST(Bytes, LittleEndianReadsAndWrites) {
    const std::array<uint8_t, 8> bytes = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A};
    EXPECT_EQ(ReadLe16(bytes.data()), 0x5678u);
    EXPECT_EQ(ReadLe32(bytes.data()), 0x12345678u);
    EXPECT_EQ(ReadLe32(bytes.data() + 4), 0x9ABCDEF0u);
    EXPECT_EQ(ReadLittleEndian(bytes), 0x9ABCDEF012345678u);
    // The width comes from the span: 0x78 + (0x56 << 8) + (0x34 << 16) = 0x345678.
    EXPECT_EQ(ReadLittleEndian(std::span(bytes).first(3)), 0x345678u);

    std::array<uint8_t, 8> written{};
    // The filler shows writes that go too far: four bytes from offset 1 and two from offset 5
    // cover 1 to 6, so bytes 0 and 7 must keep 0xEE. Both offsets are odd, so the writes are also
    // tried unaligned.
    written.fill(0xEE);
    WriteLe32(written.data() + 1, 0x12345678u);
    WriteLe16(written.data() + 5, 0xBEEF);
    EXPECT_EQ(written, (std::array<uint8_t, 8>{0xEE, 0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE, 0xEE}));
    WriteLittleEndian(written, 0x0102030405060708u);
    EXPECT_EQ(written, (std::array<uint8_t, 8>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(Texts, HexDigits) {
    // An int counter can reach 256 and end the loop, which a char could not. Where char is signed,
    // values from 128 up become negative and must be refused too.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const bool digit = ch >= '0' && ch <= '9';
        const bool lower = ch >= 'a' && ch <= 'f';
        const bool upper = ch >= 'A' && ch <= 'F';
        EXPECT_EQ(IsHexDigit(ch), digit || lower || upper) << c;
        EXPECT_EQ(IsLowerHexDigit(ch), digit || lower) << c;
    }
    EXPECT_EQ(kLowerHexDigits, "0123456789abcdef");
}

}  // namespace
}  // namespace tarvelin
