// The splash screen: one 240 x 160 GBA screen stored as 16-bit little-endian words, row by row from
// the top left, red in bits 0-4, green in 5-9, blue in 10-14 and bit 15 clear. Converts decoded RGBA
// pictures to that form and back; splash/PictureFile.h decodes the picture files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvelin {

inline constexpr int kSplashWidth = 240;
inline constexpr int kSplashHeight = 160;
inline constexpr std::size_t kSplashBytes = std::size_t{kSplashWidth} * kSplashHeight * 2;

// Decoded pixels: width x height, row by row from the top left, four bytes each (red, green, blue,
// alpha, alpha 255 opaque).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool IsValid() const;
};

enum class SplashScaling {
    Fit,      // the whole picture, scaled to fit inside, centred on black borders
    Fill,     // scaled to cover the screen, the overhang cropped equally on both sides
    Stretch,  // scaled to 240 x 160 whatever its shape
};

enum class SplashDither {
    None,            // each channel rounded to the nearest of 32 levels
    Ordered,         // a 4 x 4 Bayer pattern
    FloydSteinberg,  // error diffusion
};

// The splash file's bytes for a picture. A picture of exactly 240 x 160 is taken pixel for pixel
// whatever the scaling; transparent pixels show black. An invalid picture (no pixels, or fewer bytes
// than its size needs) gives an empty result.
std::vector<uint8_t> SplashFromRgba(const RgbaImage& image, SplashScaling scaling, SplashDither dither);

// The screen that raw shows on the GBA, 240 x 160 and opaque. A raw file of another length is shown as
// what it is: the words it has, from the top left, and black where it has none; bytes past one screen
// are not shown.
RgbaImage RenderSplash(std::span<const uint8_t> raw);

struct SplashFile {
    bool opened = false;
    std::uintmax_t length = 0;   // the file's whole length
    std::vector<uint8_t> bytes;  // at most one screen's worth from its start
};

// Reads a splash file for showing it; a file that cannot be read gives opened false.
SplashFile ReadSplashFile(const std::string& path);

// Writes splash bytes to path through a replacing write; false when it could not be written.
bool WriteSplashFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace tarvelin
