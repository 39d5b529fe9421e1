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

// The separator is added only where it is missing, and an empty path becomes "/".
TEST(Texts, TrailingSeparator) {
    EXPECT_EQ(WithTrailingSeparator("/roms"), "/roms/");
    EXPECT_EQ(WithTrailingSeparator("/roms/"), "/roms/");
    EXPECT_EQ(WithTrailingSeparator(""), "/");
}

}  // namespace
}  // namespace tarvelin
