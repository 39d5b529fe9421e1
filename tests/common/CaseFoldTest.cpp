// Unicode's simple case folding for the filter: what folds together and what stays apart.
#include "common/CaseFold.h"

#include <gtest/gtest.h>

namespace tarvelin {
namespace {

TEST(CaseFold, FoldsLatinGreekAndCyrillic) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"POKÉMON", "pokémon"},
        {"Pokémon", "pokémon"},
        {"ÀÖØÞ", "àöøþ"},
        {"ĀĂŁŒŸŽſ", "āăłœÿžs"},        // Latin Extended-A, the long s folds to s
        {"ǄǅǆǇǈ", "ǆǆǆǉǉ"},            // the digraphs' capital and title case forms
        {"ẞ Ḁ Ỳ", "ß ḁ ỳ"},            // Latin Extended Additional
        {"ΖΕΛΝΤΑ ΆΈΏ", "ζελντα άέώ"},  // Greek with its tonos
        {"ΣΑΣ ς", "σασ σ"},            // final sigma folds to sigma
        {"µ", "μ"},                    // the micro sign is Greek mu
        {"ТЕТРИС ЁЖ Ѣ Ӂ Ԯ", "тетрис ёж ѣ ӂ ԯ"},
        {"ՀԱՅ", "հայ"},
        {"ＡＢＣ", "ａｂｃ"},
        // What has no case, or no simple folding, stays.
        {"テトリス 123 - !", "テトリス 123 - !"},
        {"ß", "ß"},
        {"İ", "İ"},
        // Bytes that are not UTF-8 pass through, the letters around them folded.
        {"A\x80"
         "B\xC3",
         "a\x80"
         "b\xC3"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FoldCase(c.text), c.folded) << c.text;
}

TEST(CaseFold, SmallLettersAreTheirOwnFolding) {
    for (char32_t c : {U'a', U'é', U'ā', U'σ', U'я', U'ѣ', U'ḁ', U'ａ'}) EXPECT_EQ(FoldCodePoint(c), c);
}

}  // namespace
}  // namespace tarvelin
