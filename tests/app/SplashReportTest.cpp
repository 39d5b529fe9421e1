// The words that a picture's refusal and a splash file's length are shown in, the window's and the
// command line's alike.
#include <gtest/gtest.h>

#include "app/SplashReport.h"
#include "splash/Splash.h"

namespace tarvelin {
namespace {

// Walks a table with one row for each wording and compares the whole text, so a changed word or
// number in any message fails here. A new reason needs its own row, as nothing in the loop notices
// one that is absent.
TEST(SplashReport, EachPictureRefusalIsToldInItsWords) {
    struct Case {
        PictureRefusal refusal;
        const char* text;
    };
    // Builds a refusal that has no picture size and no library text. The value stays 0 for reasons
    // whose words carry no number, while BmpHeaderSize with 20 must give "a BMP header of 20
    // bytes".
    const auto ours = [](PictureReason reason, uint64_t value = 0) { return PictureRefusal{reason, 0, 0, value, {}}; };
    // Width and height are signed and 64 bits wide, so that a negative size read from a damaged
    // header is shown as it was read, as in "-2147483648 x 1".
    const auto size = [](PictureReason reason, int64_t width, int64_t height) {
        return PictureRefusal{reason, width, height, 0, {}};
    };
    // The library's own message must come through unchanged. The size rows sit at the limits: 8193
    // is one past the longest side, while 8192 x 8192 has permitted sides and is refused for its
    // 67108864 pixels alone.
    const Case cases[] = {
        {ours(PictureReason::NoSuchFile), "no such file"},
        {ours(PictureReason::NotRegularFile), "not a regular file"},
        {ours(PictureReason::CannotOpen), "the file cannot be opened"},
        {ours(PictureReason::CannotRead), "the file cannot be read"},
        {ours(PictureReason::FileTooLarge), "the file is too large for a picture"},
        {ours(PictureReason::UnknownFormat), "unknown picture format"},
        {ours(PictureReason::CannotDecode), "the picture cannot be decoded"},
        {{PictureReason::Library, 0, 0, 0, "Premature end of JPEG file"}, "Premature end of JPEG file"},
        {size(PictureReason::PictureEmpty, -2147483648, 1), "the picture is -2147483648 x 1 pixels"},
        {size(PictureReason::PastSide, 8193, 1), "the picture is 8193 x 1 pixels, more than 8192 on a side"},
        {size(PictureReason::PastPixels, 8192, 8192), "the picture is 8192 x 8192 pixels, more than 33554432 in all"},
        {ours(PictureReason::PngNotStarted), "the PNG cannot be decoded"},
        {ours(PictureReason::PngDataEndsEarly), "the PNG data ends early"},
        {ours(PictureReason::PngRowLayout), "unexpected row layout"},
        {ours(PictureReason::JpegTooManyScans), "the JPEG has more scans than any encoder writes"},
        {ours(PictureReason::BmpHeaderEndsEarly), "the BMP header ends early"},
        {ours(PictureReason::BmpHeaderSize, 20), "a BMP header of 20 bytes is not taken"},
        {ours(PictureReason::BmpRunLength), "run-length compressed BMP pictures are not taken"},
        {ours(PictureReason::BmpCompression, 4), "BMP compression 4 is not taken"},
        {ours(PictureReason::BmpBitsPerPixel, 2), "BMP pictures of 2 bits a pixel are not taken"},
        {ours(PictureReason::BmpMasksDamaged), "the BMP colour masks are damaged"},
        {ours(PictureReason::BmpPaletteEndsEarly), "the BMP palette ends early"},
        {ours(PictureReason::BmpNoPalette), "the BMP has no palette"},
        {ours(PictureReason::BmpPixelsEndEarly), "the BMP pixel data ends early"},
        {ours(PictureReason::BmpPixelsInsideHeader), "the BMP pixel data starts inside its header"},
    };
    // EXPECT_EQ compares contents here only while PictureRefusalText returns a string object; two
    // char pointers would be compared by address.
    for (const Case& c : cases) EXPECT_EQ(PictureRefusalText(c.refusal), c.text);
}

// A splash file of another length than the screen's is noted, and one of the screen's length is not.
TEST(SplashReport, ASplashOfAnotherLengthIsNoted) {
    // An empty note means that there is nothing to tell the user.
    struct Case {
        std::size_t length;
        std::string note;
    };
    // The lengths lie on both sides of kSplashBytes. A shorter file, even an empty one, gets the
    // note about black, and a longer one is told that the surplus is not shown yet still takes
    // room in the menu ROM.
    const Case cases[] = {
        {0, "The splash file is 0 bytes, not 76800: what it lacks of the screen shows black."},
        {1, "The splash file is 1 bytes, not 76800: what it lacks of the screen shows black."},
        {3, "The splash file is 3 bytes, not 76800: what it lacks of the screen shows black."},
        {kSplashBytes - 2, "The splash file is 76798 bytes, not 76800: what it lacks of the screen shows black."},
        {kSplashBytes, ""},
        {kSplashBytes + 2,
         "The splash file is 76802 bytes, not 76800: only its first 76800 bytes are shown, but the "
         "menu ROM takes it whole."},
    };
    for (const Case& c : cases) EXPECT_EQ(SplashLengthNote(c.length), c.note) << c.length;
}

}  // namespace
}  // namespace tarvelin
