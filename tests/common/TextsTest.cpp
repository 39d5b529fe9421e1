// The small text rules under every file format: leading integers, letter folding, extensions, cuts
// and directory separators.
#include "common/Texts.h"

#include <gtest/gtest.h>

#include "common/Paths.h"

namespace tarvelin {
namespace {

// Blanks and one sign may come before the digits, and reading stops at the first other character.
// Without a digit right after the sign the result is 0, as for "- 3". Values out of range stop at
// the nearest limit: 2147483648 gives 2147483647.
TEST(Texts, LeadingInteger) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"12", 12},
        {"  12x", 12},
        {"\t3", 3},
        {"-5|", -5},
        {"+7", 7},
        {"", 0},
        {"x1", 0},
        {"- 3", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLeadingInt(c.text), c.value) << c.text;
}

TEST(Texts, FoldingTouchesOnlyAToZ) {
    // The characters @ [ ` { are the direct neighbours of A to Z and a to z, so a range that is
    // one too wide would show.
    EXPECT_EQ(FoldAscii("AZaz[@`{\xc9"), "azaz[@`{\xc9");
    EXPECT_TRUE(EqualsFolded(".NES", ".nes"));
    EXPECT_FALSE(EqualsFolded(".nes", ".ne"));
    EXPECT_FALSE(EqualsFolded("\xc9", "\xe9"));
}

TEST(Texts, ExtensionAndCuts) {
    EXPECT_EQ(ExtensionOf("game.v1.NES"), ".NES");
    EXPECT_EQ(ExtensionOf("game"), "");
    EXPECT_EQ(ExtensionOf(".zip"), ".zip");
    EXPECT_EQ(CutAtFirst("a.nes.b.nes", ".nes"), "a");
    EXPECT_EQ(CutAtFirst("a.NES", ".nes"), "a.NES");  // cuts are case-sensitive
    EXPECT_EQ(FirstChars("abc", 2), "ab");
    EXPECT_EQ(FirstChars("abc", 9), "abc");
}

// The one rule of what is a control character, for the terminal and the window alike.
TEST(Texts, ControlCharactersAreC0DelAndC1) {
    struct Case {
        char32_t c;
        bool control;
    };
    const Case cases[] = {{0x00, true},  {0x1B, true},  {0x1F, true},    {0x20, false},   {0x7E, false},
                          {0x7F, true},  {0x80, true},  {0x85, true},    {0x9B, true},    {0x9F, true},
                          {0xA0, false}, {0xE9, false}, {0x2028, false}, {0xFFFD, false}, {0x1F600, false}};
    for (const Case& c : cases) EXPECT_EQ(IsControlCharacter(c.c), c.control) << std::hex << unsigned(c.c);
}

// What a terminal would take as a control, C0 or C1, is shown as its bytes; other characters,
// whatever their script, and bytes that are not UTF-8 but no C1 control either, stay as they are.
TEST(Texts, PrintableTextEscapesC0AndC1Controls) {
    struct Case {
        const char* what;
        std::string text, shown;
    };
    const Case cases[] = {
        {"plain text", "Quest (J).nes", "Quest (J).nes"},
        {"C0 controls and DEL", "a\x1b[2J\n\t\x7f", "a\\x1B[2J\\x0A\\x09\\x7F"},
        {"U+009B, the CSI, as UTF-8",
         "a\xc2\x9b"
         "2Jb",
         "a\\xC2\\x9B2Jb"},
        {"U+0080 and U+009F", "\xc2\x80\xc2\x9f", "\\xC2\\x80\\xC2\\x9F"},
        {"a raw 0x9B byte",
         "a\x9b"
         "2Jb",
         "a\\x9B2Jb"},
        {"a C1 byte in a sequence cut short", "\xe3\x9bx", "\xe3\\x9Bx"},
        {"U+00A0 and e-acute stay", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        {"Japanese stays, its continuation bytes included", "\xe3\x82\x9b\xe3\x81\x82", "\xe3\x82\x9b\xe3\x81\x82"},
        {"a Latin-1 byte that is no control stays", "Pok\xe9mon", "Pok\xe9mon"},
        {"a lone lead byte before a control", "\xc2\x1b", "\xc2\\x1B"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.what;
}

// The separator is added only where it is missing, and an empty path becomes "/".
TEST(Texts, TrailingSeparator) {
    EXPECT_EQ(WithTrailingSeparator("/roms"), "/roms/");
    EXPECT_EQ(WithTrailingSeparator("/roms/"), "/roms/");
    EXPECT_EQ(WithTrailingSeparator(""), "/");
}

}  // namespace
}  // namespace tarvelin
