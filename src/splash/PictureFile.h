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
//   if (!read.ok()) return Complain(path, PictureRefusalText(read.refusal));  // app/SplashReport.h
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

// Why a picture is not taken, more closely than PictureFault tells it; app/SplashReport words it.
enum class PictureReason {
    None,
    NoSuchFile,
    NotRegularFile,
    CannotOpen,  // a regular file that cannot be opened
    CannotRead,  // an error while it was read
    FileTooLarge,
    UnknownFormat,
    CannotDecode,   // the decoder gave no picture and no reason
    Library,        // libpng's or libjpeg's own message, in message
    PictureEmpty,   // width x height, one of them not above 0
    PastSide,       // width x height, one of them past kMaxPictureSide
    PastPixels,     // width x height, past kMaxPicturePixels in all
    PngNotStarted,  // libpng could not begin to read
    PngDataEndsEarly,
    PngRowLayout,      // the rows that libpng gives are not four bytes a pixel
    JpegTooManyScans,  // more than any encoder writes
    BmpHeaderEndsEarly,
    BmpHeaderSize,    // value: the size of a BMP header that is not taken
    BmpRunLength,     // run-length compression, not taken
    BmpCompression,   // value: a compression that is not taken
    BmpBitsPerPixel,  // value: the bits a pixel, not taken
    BmpMasksDamaged,
    BmpPaletteEndsEarly,
    BmpNoPalette,
    BmpPixelsEndEarly,
    BmpPixelsInsideHeader,
};

struct PictureRefusal {
    PictureReason reason = PictureReason::None;
    int64_t width = 0;  // with the size reasons: the size the file gives
    int64_t height = 0;
    uint64_t value = 0;   // what the BMP header says, where the reason names it
    std::string message;  // with Library: the library's words

    bool operator==(const PictureRefusal&) const = default;
};

struct PictureRead {
    RgbaImage image;  // valid when ok()
    // The picture's size in the file, upright: more than the image's when it was decoded smaller.
    int width = 0;
    int height = 0;
    PictureFault fault = PictureFault::None;
    PictureRefusal refusal;  // why not; reason None when ok()

    bool ok() const { return fault == PictureFault::None; }
};

// Decodes the picture that the bytes hold.
PictureRead ReadPicture(std::span<const uint8_t> bytes);

// Decodes the picture in the regular file at path, reading it as it goes rather than holding it.
PictureRead ReadPictureFile(const std::string& path);

}  // namespace tarvelin
