// Fuzzes the picture reader with arbitrary bytes, as a PNG, JPEG or BMP file would hold them: a picture
// it decodes has four bytes for each of its pixels and keeps within the caps, one it refuses has a
// reason and no pixels, and the file reader agrees with the memory reader on every input.
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "splash/PictureFile.h"
#include "splash/Splash.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const PictureRead read = ReadPicture(std::span<const uint8_t>(data, size));
    const RgbaImage& image = read.image;
    if (!read.ok()) {
        fuzz::Require(read.refusal.reason != PictureReason::None, "a refusal has a reason");
        fuzz::Require(read.fault == PictureFault::CannotDecode, "bytes in memory are refused only as undecodable");
        fuzz::Require(image.pixels.empty() && image.width == 0 && image.height == 0, "a refusal has no pixels");
    } else {
        fuzz::Require(read.refusal.reason == PictureReason::None, "a decoded picture has no reason");
        fuzz::Require(image.width >= 1 && image.height >= 1, "a decoded picture has pixels");
        fuzz::Require(image.width <= kMaxPictureSide && image.height <= kMaxPictureSide, "each side within the cap");
        fuzz::Require(int64_t{image.width} * image.height <= kMaxPicturePixels, "the pixels within the cap");
        fuzz::Require(image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 4,
                      "four bytes a pixel");
        fuzz::Require(image.IsValid(), "a decoded picture is valid");
        // Small pictures go on to the splash conversion, as the faces take them.
        if (int64_t{image.width} * image.height <= 4096)
            fuzz::Require(SplashFromRgba(image, SplashScaling::Fill, SplashDither::FloydSteinberg).size() ==
                              kSplashBytes,
                          "a decoded picture makes a whole splash");
    }

    const std::string path = fuzz::ScratchDir() + "picture";
    fuzz::WriteFile(path, data, size);
    const PictureRead fromFile = ReadPictureFile(path);
    fuzz::Require(fromFile.fault == read.fault && fromFile.refusal == read.refusal, "the file reads as the memory");
    fuzz::Require(fromFile.image.width == image.width && fromFile.image.height == image.height &&
                      fromFile.image.pixels == image.pixels,
                  "the file decodes as the memory");
    return 0;
}
