// The pictures a splash is made from, read alike for the command line and the window: PNG (libpng),
// JPEG (libjpeg, turned upright as its Exif orientation says) and BMP (uncompressed, 1, 4, 8, 16, 24
// and 32 bits a pixel, either way up), decoded to RGBA. Every size is checked against the caps below
// before anything is allocated for it, so that no file, however made, costs more than some 250 MiB.
// A large JPEG is decoded at a half, a quarter or an eighth of its size, never to less than twice the
// splash screen on either side (kMinDecodedWidth x kMinDecodedHeight, upright), which the splash's
// scaler then averages down as it would the whole picture: its memory is that of what the splash
// needs. Pictures under twice that size are decoded whole, so their splash is what it always was.
//
//   const PictureRead read = ReadPictureFile(path);
//   if (!read.ok()) return Complain(path, read.reason);
//   const std::vector<uint8_t> raw = SplashFromRgba(read.image, scaling, dither);
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "splash/Splash.h"

namespace tarvelin {

// At most this many pixels on either side, and this many in all: the decoded picture then takes no
// more than 128 MiB.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr int64_t kMaxPicturePixels = int64_t{8192} * 4096;
// Longer files are no pictures that a splash comes from.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t{256} << 20;
// The least a large JPEG is decoded to: twice the splash screen on each side.
inline constexpr int kMinDecodedWidth = 2 * kSplashWidth;
inline constexpr int kMinDecodedHeight = 2 * kSplashHeight;

enum class PictureFault {
    None,
    CannotOpen,    // no regular file that can be opened
    FileTooLarge,  // longer than kMaxPictureFileBytes
    CannotDecode,  // no PNG, BMP or JPEG picture that is taken
};

struct PictureRead {
    RgbaImage image;  // valid when ok()
    // The picture's size in the file, upright: more than the image's when it was decoded smaller.
    int width = 0;
    int height = 0;
    PictureFault fault = PictureFault::None;
    std::string reason;  // a few lower-case words telling why not; empty when ok()

    bool ok() const { return fault == PictureFault::None; }
};

// Decodes the picture that the bytes hold.
PictureRead ReadPicture(std::span<const uint8_t> bytes);

// Decodes the picture in the regular file at path, reading it as it goes rather than holding it.
PictureRead ReadPictureFile(const std::string& path);

}  // namespace tarvelin
