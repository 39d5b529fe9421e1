// The words that a picture's refusal is shown in, the window's and the command line's alike.
#include <gtest/gtest.h>

#include "app/PictureReport.h"

namespace tarvelin {
namespace {

// The expected texts are written out whole and not built from the program's limits, so a changed
// limit or a changed word makes a case fail.
TEST(PictureReport, EachRefusalIsToldInItsWords) {
    struct Case {
        PictureRefusal refusal;
        const char* text;
    };
    // Fills in the reason and, where the words carry a number, the value: BmpCompression with 4
    // gives "BMP compression 4 is not taken". The sides stay 0 and the library's text stays empty.
    const auto ours = [](PictureReason reason, uint64_t value = 0) { return PictureRefusal{reason, 0, 0, value, {}}; };
    // For the three reasons that print the picture's sides. A negative side is printed as it is.
    // 8192 x 8192 has both sides at the limit but 67108864 pixels in all, so it gets the words
    // about the total, not those about a side.
    const auto size = [](PictureReason reason, int64_t width, int64_t height) {
        return PictureRefusal{reason, width, height, 0, {}};
    };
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
    // No name is needed for the failing case: no two of the expected texts are alike, and gtest
    // prints the one that did not match.
    for (const Case& c : cases) EXPECT_EQ(PictureRefusalText(c.refusal), c.text);
}

}  // namespace
}  // namespace tarvelin
