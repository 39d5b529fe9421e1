/*
 * Turns an RGBA picture into the 15-bit words of a splash and back, and reads and writes splash
 * files. SplashFromRgba checks the picture, has Resample place and average it into floating-point
 * planes, has Quantise round those to levels from 0 to 31, then packs three levels into each word.
 * The planes stay unrounded until Quantise so that dithering can use the fractions. RenderSplash
 * goes the other way and takes raw data of whatever length, such as the bytes that ReadSplashFile
 * gives.
 */
#include "splash/Splash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/Bytes.h"
#include "common/FileProbe.h"
#include "common/ReplacingFile.h"

namespace tarvelin {

namespace {

constexpr int kPixels = kSplashWidth * kSplashHeight;
constexpr double kLevels = 31.0;  // the largest 5-bit channel value

// One channel of the screen, in 5-bit levels (0.0 to 31.0) before rounding.
using Plane = std::vector<double>;

// Each plane covers the whole screen and starts black, so what lies outside the picture's
// rectangle needs no drawing. Quantise changes the planes when it diffuses errors.
struct Planes {
    std::array<Plane, 3> channel{Plane(kPixels, 0.0), Plane(kPixels, 0.0), Plane(kPixels, 0.0)};
    int left = 0, top = 0, width = kSplashWidth, height = kSplashHeight;  // the picture's part of the screen
};

// The source pixels that one screen pixel covers along one axis, and how much of each.
struct Tap {
    int index;
    double weight;
};

// For each of count screen pixels, the taps of the source span [start, start + length) of a source
// axis of size pixels, spread evenly: a box filter that averages when shrinking and repeats when growing.
std::vector<std::vector<Tap>> AxisTaps(int count, double start, double length, int size) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // One pixel's end and the next one's start come from the same expression, so neighbouring
        // spans meet without gap or overlap.
        const double from = start + length * i / count;
        const double to = start + length * (i + 1) / count;
        const int first = std::clamp(static_cast<int>(std::floor(from)), 0, size - 1);
        // Shrinking 480 to 240, pixel 0 covers 0 to 2 and takes sources 0 and 1 at half each;
        // growing 120 to 240, pixel 1 covers 0.5 to 1 and takes source 0 alone.
        const int last = std::clamp(static_cast<int>(std::ceil(to)) - 1, first, size - 1);
        double total = 0.0;
        for (int k = first; k <= last; ++k) {
            const double covered = std::min(to, k + 1.0) - std::max(from, static_cast<double>(k));
            if (covered <= 0.0) continue;
            taps[static_cast<std::size_t>(i)].push_back({k, covered});
            total += covered;
        }
        if (total <= 0.0) {
            taps[static_cast<std::size_t>(i)] = {{first, 1.0}};
            continue;
        }
        // The weights of a pixel sum to 1, so a flat colour keeps its level at every scale.
        for (Tap& tap : taps[static_cast<std::size_t>(i)]) tap.weight /= total;
    }
    return taps;
}

// Where the picture lands on the screen and which part of it shows there.
struct Placement {
    int left = 0, top = 0, width = kSplashWidth, height = kSplashHeight;  // on the screen
    double sourceLeft = 0, sourceTop = 0, sourceWidth = 0, sourceHeight = 0;
};

// Fit changes the rectangle on the screen, Fill the part taken from the source. Both sizes must be
// above 0, as they are divided by.
Placement PlacementFor(int width, int height, SplashScaling scaling) {
    Placement place;
    place.sourceWidth = width;
    place.sourceHeight = height;
    const bool exact = width == kSplashWidth && height == kSplashHeight;
    if (exact || scaling == SplashScaling::Stretch) return place;
    // Wider than the screen's 3:2 when width / height > 240 / 160.
    const bool wider = int64_t{width} * kSplashHeight > int64_t{height} * kSplashWidth;
    if (scaling == SplashScaling::Fit) {
        if (wider) {
            // Integer division rounded to nearest, in 64 bits: 480 x 200 gives 96480 / 960 = 100
            // rows, with 30 black rows above.
            place.height = static_cast<int>((int64_t{2} * height * kSplashWidth + width) / (int64_t{2} * width));
            // A very flat picture rounds to 0 rows, as 8192 x 1 does; it still gets one.
            place.height = std::clamp(place.height, 1, kSplashHeight);
            place.top = (kSplashHeight - place.height) / 2;
        } else {
            place.width = static_cast<int>((int64_t{2} * width * kSplashHeight + height) / (int64_t{2} * height));
            place.width = std::clamp(place.width, 1, kSplashWidth);
            place.left = (kSplashWidth - place.width) / 2;
        }
        return place;
    }
    // Fill: the largest 3:2 part of the picture, from its middle.
    if (wider) {
        // For 480 x 200 this takes 300 columns starting at 90. The values may be fractional, since
        // AxisTaps weighs partly covered pixels.
        place.sourceWidth = static_cast<double>(height) * kSplashWidth / kSplashHeight;
        place.sourceLeft = (width - place.sourceWidth) / 2.0;
    } else {
        place.sourceHeight = static_cast<double>(width) * kSplashHeight / kSplashWidth;
        place.sourceTop = (height - place.sourceHeight) / 2.0;
    }
    return place;
}

// The picture laid onto a black screen, composited over black, in 5-bit levels.
Planes Resample(const RgbaImage& image, SplashScaling scaling) {
    const Placement place = PlacementFor(image.width, image.height, scaling);
    const auto columns = AxisTaps(place.width, place.sourceLeft, place.sourceWidth, image.width);
    const auto rows = AxisTaps(place.height, place.sourceTop, place.sourceHeight, image.height);
    Planes planes;
    planes.left = place.left;
    planes.top = place.top;
    planes.width = place.width;
    planes.height = place.height;
    for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
            double sum[3] = {0.0, 0.0, 0.0};
            for (const Tap& row : rows[static_cast<std::size_t>(y)]) {
                for (const Tap& column : columns[static_cast<std::size_t>(x)]) {
                    const std::size_t at =
                        (static_cast<std::size_t>(row.index) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(column.index)) *
                        4;
                    // Alpha scales the weight and the sum is not divided by it again, which is
                    // what blends with black: white at alpha 128 comes to about level 15.6.
                    const double weight = row.weight * column.weight * image.pixels[at + 3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += weight * image.pixels[at + static_cast<std::size_t>(c)];
                }
            }
            const std::size_t screen =
                static_cast<std::size_t>(place.top + y) * kSplashWidth + static_cast<std::size_t>(place.left + x);
            for (int c = 0; c < 3; ++c) planes.channel[static_cast<std::size_t>(c)][screen] = sum[c] * kLevels / 255.0;
        }
    }
    return planes;
}

// Halves round up. The clamp matters because dithering can push a level below 0 or above 31.
int Nearest(double level) { return std::clamp(static_cast<int>(std::floor(level + 0.5)), 0, 31); }

// The 4 x 4 Bayer matrix: thresholds spread so that a flat area between two levels mixes them in
// proportion.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Rounds each channel to 5 bits. Dithering works inside the picture only, so that borders stay black.
void Quantise(Planes& planes, SplashDither dither, std::array<std::vector<int>, 3>& levels) {
    const int right = planes.left + planes.width;
    const int bottom = planes.top + planes.height;
    for (std::size_t c = 0; c < 3; ++c) {
        Plane& plane = planes.channel[c];
        std::vector<int>& out = levels[c];
        out.assign(kPixels, 0);
        for (int y = planes.top; y < bottom; ++y) {
            for (int x = planes.left; x < right; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * kSplashWidth + static_cast<std::size_t>(x);
                const double wanted = plane[at];
                switch (dither) {
                    case SplashDither::None: out[at] = Nearest(wanted); break;
                    case SplashDither::Ordered:
                        // The offset runs from -0.46875 to 0.46875, so a whole level, black
                        // included, stays as it is. Level 10.25 becomes 11 at the four cells of 12
                        // and more, and 10 at the other twelve.
                        out[at] = Nearest(wanted + (kBayer[y % 4][x % 4] + 0.5) / 16.0 - 0.5);
                        break;
                    case SplashDither::FloydSteinberg: {
                        out[at] = Nearest(wanted);
                        // The error goes only to pixels not yet visited, so the loops must run
                        // left to right and top to bottom. Level 10.4 gives 10 and passes 0.175 of
                        // the 0.4 to the right. Shares that would leave the picture are dropped.
                        const double error = wanted - out[at];
                        if (x + 1 < right) plane[at + 1] += error * 7.0 / 16.0;
                        if (y + 1 < bottom) {
                            const std::size_t below = at + kSplashWidth;
                            if (x > planes.left) plane[below - 1] += error * 3.0 / 16.0;
                            plane[below] += error * 5.0 / 16.0;
                            if (x + 1 < right) plane[below + 1] += error * 1.0 / 16.0;
                        }
                        break;
                    }
                }
            }
        }
    }
}

}  // namespace

bool RgbaImage::IsValid() const {
    if (width <= 0 || height <= 0) return false;
    // Widened to 64 bits before multiplying, as large sides would overflow an int. A longer buffer
    // than needed is valid.
    const uint64_t needed = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) * 4;
    return pixels.size() >= needed;
}

std::vector<uint8_t> SplashFromRgba(const RgbaImage& image, SplashScaling scaling, SplashDither dither) {
    // Resample indexes the pixels without checks of its own and relies on this one.
    if (!image.IsValid()) return {};
    Planes planes = Resample(image, scaling);
    std::array<std::vector<int>, 3> levels;
    Quantise(planes, dither, levels);
    std::vector<uint8_t> raw(kSplashBytes);
    for (std::size_t i = 0; i < kPixels; ++i) {
        // Levels are at most 31, so the fields cannot overlap and bit 15 stays clear: red 31 with
        // blue 31 gives 0x7C1F.
        const auto word = static_cast<uint16_t>(levels[0][i] | (levels[1][i] << 5) | (levels[2][i] << 10));
        WriteLe16(&raw[2 * i], word);
    }
    return raw;
}

RgbaImage RenderSplash(std::span<const uint8_t> raw) {
    RgbaImage image;
    image.width = kSplashWidth;
    image.height = kSplashHeight;
    image.pixels.assign(static_cast<std::size_t>(kPixels) * 4, 0);
    // An odd last byte makes no word and is left out.
    const std::size_t words = std::min(raw.size() / 2, static_cast<std::size_t>(kPixels));
    // Rounds to nearest, so 31 gives 255 and 16 gives 132.
    auto eightBit = [](unsigned level) { return static_cast<uint8_t>((level * 255 + 15) / 31); };
    for (std::size_t i = 0; i < kPixels; ++i) {
        uint8_t* pixel = &image.pixels[i * 4];
        // Set before the skip below, so that pixels without a word are opaque black.
        pixel[3] = 255;
        if (i >= words) continue;
        const unsigned word = ReadLe16(&raw[2 * i]);
        pixel[0] = eightBit(word & 31);
        pixel[1] = eightBit((word >> 5) & 31);
        pixel[2] = eightBit((word >> 10) & 31);
    }
    return image;
}

SplashFile ReadSplashFile(const std::string& path) {
    SplashFile splash;
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return splash;
    splash.bytes.resize(kSplashBytes);
    const std::size_t got = std::fread(splash.bytes.data(), 1, kSplashBytes, file);
    // A short file is no error; the flag has to be read before the file is closed.
    splash.opened = !std::ferror(file);
    std::fclose(file);
    splash.bytes.resize(splash.opened ? got : 0);
    const auto length = RegularFileLength(path);
    // When the length cannot be had, the count of bytes read stands in for it.
    splash.length = length ? *length : got;
    return splash;
}

// The length of bytes is not checked here, so a caller has to catch the empty result of
// SplashFromRgba beforehand.
bool WriteSplashFile(const std::string& path, std::span<const uint8_t> bytes) {
    ReplacingFile file(path);
    if (!file.Open()) return false;
    file.Write(bytes.data(), bytes.size());
    return file.Commit();
}

}  // namespace tarvelin
