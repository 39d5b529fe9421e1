// The splash screen: RGBA pictures to 15-bit GBA words and back, the scaling modes, dithering, and raw
// files of the wrong length.
#include "splash/Splash.h"

#include <gtest/gtest.h>

#include <map>

#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using Pixel = std::array<uint8_t, 4>;

// Builds the picture one pixel at a time, row by row. A zero width or height gives an image with
// no pixel bytes at all, which InvalidPictureGivesNothing relies on.
RgbaImage Filled(int width, int height, Pixel colour) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
    return image;
}

// Overwrites four bytes in place, so x and y must lie inside the picture. In a 240 x 160 image,
// (239, 159) is pixel 38399 and starts at byte 153596.
void Set(RgbaImage& image, int x, int y, Pixel colour) {
    std::copy(colour.begin(), colour.end(), image.pixels.begin() + (y * image.width + x) * 4);
}

// Takes a byte offset, not a pixel index: the last pixel is at size - 4.
Pixel PixelAt(const RgbaImage& image, std::size_t at) {
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// Reads a word low byte first, with rows of kSplashWidth words. (239, 159) is in bytes 76798 and
// 76799, so raw must hold a full screen.
uint16_t WordAt(const std::vector<uint8_t>& raw, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * kSplashWidth + x) * 2;
    return static_cast<uint16_t>(raw[at] | (raw[at + 1] << 8));
}

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kGrey70{70, 70, 70, 255};  // 8.51 of 31: halfway between two levels
// Red takes the lowest five bits, green the next five and blue bits 10 to 14; bit 15 stays clear.
constexpr uint16_t kRedWord = 0x001F, kGreenWord = 0x03E0, kBlueWord = 0x7C00;

TEST(Splash, TestPatternGivesTheExactWords) {
    // The picture already has the size of the screen, so every scaling mode maps one source pixel
    // to one screen pixel and the same bytes are expected from all three.
    RgbaImage image = Filled(kSplashWidth, kSplashHeight, {0, 0, 0, 255});
    const Pixel pattern[] = {kRed,
                             kGreen,
                             kBlue,
                             {255, 255, 255, 255},
                             {0, 0, 0, 255},
                             {128, 64, 8, 255},     // each channel to its nearest level: 16, 8, 1
                             {255, 255, 255, 128},  // half transparent over black
                             {255, 0, 0, 0}};       // transparent
    for (int i = 0; i < 8; ++i) Set(image, i, 0, pattern[i]);
    Set(image, 239, 159, kBlue);
    // Two bytes per pattern pixel, low byte first. {128, 64, 8} gives levels 16, 8 and 1, so 16 +
    // (8 << 5) + (1 << 10) = 0x0510, stored as 10 05. Half transparent white becomes 128 in each
    // channel, level 16, hence 0x4210.
    const std::vector<uint8_t> expected = {0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0xFF, 0x7F,
                                           0x00, 0x00, 0x10, 0x05, 0x10, 0x42, 0x00, 0x00};
    for (const SplashScaling scaling : {SplashScaling::Fit, SplashScaling::Fill, SplashScaling::Stretch}) {
        const std::vector<uint8_t> raw = SplashFromRgba(image, scaling, SplashDither::None);
        ASSERT_EQ(raw.size(), 76800u);
        EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 16), expected);
        EXPECT_EQ(raw[76798], 0x00);
        EXPECT_EQ(raw[76799], 0x7C);
    }
    // Pure colours sit exactly on a level: no dithering moves them.
    for (const SplashDither dither : {SplashDither::Ordered, SplashDither::FloydSteinberg}) {
        const std::vector<uint8_t> raw = SplashFromRgba(image, SplashScaling::Fit, dither);
        // Ten bytes cover the first five pixels, whose channels are all 0 or 255. The sixth lies
        // between levels, so dithering may change it.
        EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 10),
                  std::vector<uint8_t>(expected.begin(), expected.begin() + 10));
    }
}

TEST(Splash, ExactSizeImageRoundTrips) {
    std::vector<uint8_t> raw(kSplashBytes);
    for (std::size_t i = 0; i < kSplashBytes / 2; ++i) {
        // Spreads varied colours over the screen; for i = 1 the word is 0x6EF3. The mask keeps bit
        // 15 clear, because an RGBA picture cannot carry that bit and the comparison below would
        // fail.
        const auto word = static_cast<uint16_t>((i * 2654435761u >> 7) & 0x7FFF);
        raw[2 * i] = static_cast<uint8_t>(word & 0xFF);
        raw[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    const RgbaImage shown = RenderSplash(raw);
    ASSERT_EQ(shown.width, 240);
    ASSERT_EQ(shown.height, 160);
    // Equality needs the 8-bit channels from RenderSplash to round back to the 5-bit levels they
    // came from, in every scaling mode.
    for (const SplashScaling scaling : {SplashScaling::Fit, SplashScaling::Fill, SplashScaling::Stretch})
        EXPECT_EQ(SplashFromRgba(shown, scaling, SplashDither::None), raw);
}

TEST(Splash, RawOfAnotherLengthIsShownAsItIs) {
    struct Case {
        const char* name;
        std::size_t length;
        Pixel first, last;  // the top left and bottom right pixels
    };
    const Pixel black{0, 0, 0, 255};
    const Pixel green{0, 255, 0, 255};
    // Only whole words count as pixels, and those the data doesn't reach are black. Three bytes
    // make one green pixel, and the odd byte left over shows nothing.
    const Case cases[] = {
        {"empty", 0, black, black},
        {"one byte: half a word", 1, black, black},
        {"three bytes", 3, green, black},
        {"one word short", kSplashBytes - 2, green, black},
        {"exact", kSplashBytes, green, green},
        {"longer", kSplashBytes + 2, green, green},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> raw(c.length);
        // Written as i + 1 < length because length - 1 would wrap round for an empty file. An odd
        // last byte stays zero.
        for (std::size_t i = 0; i + 1 < c.length; i += 2) {
            raw[i] = 0xE0;
            raw[i + 1] = 0x83;  // green with bit 15 set, which the screen ignores
        }
        // The surplus word is white, so it would show up in the green last pixel if the data were
        // aligned to its end instead of its start.
        if (c.length == kSplashBytes + 2) raw[kSplashBytes] = raw[kSplashBytes + 1] = 0xFF;
        const RgbaImage shown = RenderSplash(raw);
        // The size must hold before the next line subtracts from it and PixelAt indexes with the
        // result.
        ASSERT_EQ(shown.pixels.size(), 240u * 160u * 4u) << c.name;
        const std::size_t last = shown.pixels.size() - 4;
        EXPECT_EQ(PixelAt(shown, 0), c.first) << c.name;
        EXPECT_EQ(PixelAt(shown, last), c.last) << c.name;
    }
}

TEST(Splash, ScalingModesPlaceTheSmallPicture) {
    RgbaImage wide = Filled(3, 1, kRed);  // red, green, blue from the left
    Set(wide, 1, 0, kGreen);
    Set(wide, 2, 0, kBlue);
    RgbaImage tall = Filled(1, 2, kRed);  // red above blue
    Set(tall, 0, 1, kBlue);
    struct Probe {
        int x, y;
        uint16_t word;
    };
    struct Case {
        const char* name;
        // Points at the pictures declared above, which must outlive the table.
        const RgbaImage* image;
        SplashScaling scaling;
        std::vector<Probe> probes;
    };
    // The probes sit on both sides of the colour edges. Fitting takes the smaller of the two
    // scales, filling the larger. For 3 x 1 these are 80 and 160: filled, the picture is 480 wide
    // and loses 120 columns on each side, leaving 40 red, 160 green and 40 blue. For 1 x 2,
    // filling at 240 gives 480 rows, of which the middle 160 show, half red and half blue.
    const Case cases[] = {
        // 3 x 1 fits as 240 x 80, rows 40 to 119, black above and below.
        {"wide, fit",
         &wide,
         SplashScaling::Fit,
         {{0, 39, 0},
          {0, 40, kRedWord},
          {79, 40, kRedWord},
          {80, 40, kGreenWord},
          {159, 119, kGreenWord},
          {160, 119, kBlueWord},
          {239, 119, kBlueWord},
          {239, 120, 0},
          {0, 159, 0}}},
        // 1 x 2 fits as 80 x 160, columns 80 to 159, black left and right.
        {"tall, fit",
         &tall,
         SplashScaling::Fit,
         {{79, 0, 0},
          {80, 0, kRedWord},
          {159, 79, kRedWord},
          {80, 80, kBlueWord},
          {159, 159, kBlueWord},
          {160, 159, 0},
          {0, 80, 0}}},
        // Filling crops a quarter of a source pixel off each side: 40, 160 and 40 columns.
        {"wide, fill",
         &wide,
         SplashScaling::Fill,
         {{0, 0, kRedWord},
          {39, 159, kRedWord},
          {40, 0, kGreenWord},
          {199, 159, kGreenWord},
          {200, 0, kBlueWord},
          {239, 159, kBlueWord}}},
        {"tall, fill",
         &tall,
         SplashScaling::Fill,
         {{0, 0, kRedWord}, {239, 79, kRedWord}, {0, 80, kBlueWord}, {239, 159, kBlueWord}}},
        {"wide, stretch",
         &wide,
         SplashScaling::Stretch,
         {{0, 0, kRedWord},
          {79, 159, kRedWord},
          {80, 0, kGreenWord},
          {159, 159, kGreenWord},
          {160, 0, kBlueWord},
          {239, 159, kBlueWord}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> raw = SplashFromRgba(*c.image, c.scaling, SplashDither::None);
        ASSERT_EQ(raw.size(), kSplashBytes) << c.name;
        for (const Probe& probe : c.probes)
            EXPECT_EQ(WordAt(raw, probe.x, probe.y), probe.word) << c.name << " at " << probe.x << "," << probe.y;
    }
}

TEST(Splash, ShrinkingAveragesTheCoveredPixels) {
    // 480 x 320 halves exactly: each screen pixel averages a 2 x 2 block of white and black columns.
    RgbaImage stripes = Filled(480, 320, {0, 0, 0, 255});
    // Only even columns turn white, so each 2 x 2 block holds two white and two black pixels.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; x += 2) Set(stripes, x, y, {255, 255, 255, 255});
    const std::vector<uint8_t> raw = SplashFromRgba(stripes, SplashScaling::Fit, SplashDither::None);
    // 127.5 * 31 / 255 is exactly 15.5, which has to round up. An average cut down to 127 would
    // give level 15 and the word 0x3DEF.
    EXPECT_EQ(WordAt(raw, 0, 0), 0x4210);  // 127.5 of 255 rounds to level 16 in each channel
    EXPECT_EQ(WordAt(raw, 239, 159), 0x4210);
}

TEST(Splash, DitheringMixesNeighbouringLevelsAndKeepsBordersBlack) {
    // Looks at the red bits alone, which is enough for a grey whose three channels are equal.
    auto level = [](const std::vector<uint8_t>& raw, int x, int y) { return WordAt(raw, x, y) & 31; };
    const RgbaImage grey = Filled(kSplashWidth, kSplashHeight, kGrey70);

    const auto plain = SplashFromRgba(grey, SplashScaling::Fit, SplashDither::None);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(level(plain, i, i), 9);

    // A level halfway between 8 and 9 comes out of the 4 x 4 Bayer pattern as a checkerboard.
    const auto ordered = SplashFromRgba(grey, SplashScaling::Fit, SplashDither::Ordered);
    const int board[4][4] = {{8, 9, 8, 9}, {9, 8, 9, 8}, {8, 9, 8, 9}, {9, 8, 9, 8}};
    // Eight rows and columns cover the 4 x 4 pattern twice each way, so its repetition is checked
    // too.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(level(ordered, x, y), board[y % 4][x % 4]) << x << "," << y;

    // Error diffusion keeps the average where the colour is.
    const auto diffused = SplashFromRgba(grey, SplashScaling::Fit, SplashDither::FloydSteinberg);
    std::map<int, int> histogram;
    double sum = 0;
    for (int y = 0; y < kSplashHeight; ++y)
        for (int x = 0; x < kSplashWidth; ++x) {
            ++histogram[level(diffused, x, y)];
            sum += level(diffused, x, y);
        }
    // Just two levels may occur: a third would mean that the carried error had built up beyond one
    // step.
    EXPECT_EQ(histogram.size(), 2u);
    // The target is about 8.51. Whole levels can't add up to it exactly; over 38400 pixels the
    // tolerance allows a total drift of 384 levels.
    EXPECT_NEAR(sum / (kSplashWidth * kSplashHeight), 70.0 * 31 / 255, 0.01);

    // The border of a fitted picture stays black under every dithering.
    const RgbaImage wideGrey = Filled(3, 1, kGrey70);
    for (const SplashDither dither : {SplashDither::Ordered, SplashDither::FloydSteinberg}) {
        const auto raw = SplashFromRgba(wideGrey, SplashScaling::Fit, dither);
        for (int x = 0; x < kSplashWidth; ++x) {
            // The picture fills rows 40 to 119, so 39 and 120 are the rows where error spilling
            // over its edge would show first.
            for (const int y : {0, 39, 120, 159}) ASSERT_EQ(WordAt(raw, x, y), 0) << x << "," << y;
        }
    }
}

TEST(Splash, InvalidPictureGivesNothing) {
    RgbaImage shortOfPixels = Filled(2, 2, kRed);
    shortOfPixels.pixels.pop_back();
    // Filled(0, 5) has exactly the zero bytes its size calls for, so it must be refused for its
    // width. The last picture has 15 bytes where 2 x 2 needs 16.
    const RgbaImage cases[] = {RgbaImage{}, Filled(0, 5, kRed), shortOfPixels};
    for (const RgbaImage& image : cases)
        EXPECT_TRUE(SplashFromRgba(image, SplashScaling::Fit, SplashDither::None).empty());
}

TEST(Splash, FilesAreWrittenWholeAndReadBackWithTheirLength) {
    testing::TempDir dir;
    const std::string path = dir.File("splash.raw");
    const std::vector<uint8_t> bytes = {0x1F, 0x00, 0xE0, 0x03, 0x00};
    ASSERT_TRUE(WriteSplashFile(path, bytes));
    // The length is given because the text contains zero bytes; without it the string would end
    // after 0x1F.
    EXPECT_EQ(testing::ReadText(path), std::string("\x1F\x00\xE0\x03\x00", 5));
    const SplashFile read = ReadSplashFile(path);
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.length, 5u);
    EXPECT_EQ(read.bytes, bytes);

    testing::WriteText(path, std::string(kSplashBytes + 100, '\x7F'));
    const SplashFile longer = ReadSplashFile(path);
    // length reports the size of the whole file, while bytes stops at one screen, so a caller can
    // still tell that the file was too long.
    EXPECT_EQ(longer.length, kSplashBytes + 100);
    EXPECT_EQ(longer.bytes.size(), kSplashBytes);

    EXPECT_FALSE(ReadSplashFile(dir.File("missing.raw")).opened);
    // On Linux a directory can be opened for reading and fails only when read, so a successful
    // open call alone is not enough to set opened.
    EXPECT_FALSE(ReadSplashFile(dir.Dir()).opened);
    EXPECT_FALSE(WriteSplashFile(dir.File("missing/splash.raw"), bytes));
}

}  // namespace
}  // namespace tarvelin
