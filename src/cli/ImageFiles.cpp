/*
 * Turns picture files into RgbaImage pixels and pixels into PNG files. Reading hands the path to
 * ReadPictureFile and words each kind of fault as a message. Writing encodes the whole PNG into a
 * vector through libpng's callbacks, and the bytes go to ReplaceFileWith once the encoding has
 * succeeded. A libpng error jumps back into EncodePng, while an exception in the write callback
 * becomes a flag that EncodePng checks at its end.
 */
#include "cli/ImageFiles.h"

#include <png.h>

#include <csetjmp>
#include <string_view>
#include <utility>
#include <vector>

#include "app/SplashReport.h"
#include "common/ReplacingFile.h"
#include "splash/PictureFile.h"

namespace tarvelin {

namespace {

// libpng leaves a failed write by longjmp: EncodePng holds nothing with a destructor, and the bytes
// outlive the jump in the caller's vector.
struct PngOut {
    std::vector<unsigned char>* bytes;
    bool failed;
    std::jmp_buf jump;
};

[[noreturn]] void PngFail(png_structp png, png_const_charp) {
    std::longjmp(static_cast<PngOut*>(png_get_error_ptr(png))->jump, 1);
}

// Takes the place of libpng's own handler, which would print its warnings on standard error.
void PngWarn(png_structp, png_const_charp) {}

void PngAppend(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    // No exception may cross libpng's frames.
    try {
        out->bytes->insert(out->bytes->end(), data, data + length);
    } catch (...) {
        // The encoding runs on after this and later chunks may still be appended, so the flag, not
        // the vector's contents, tells that bytes are missing.
        out->failed = true;
    }
}

// Must be given although there is nothing to flush: for a null flush callback libpng uses its own,
// which takes the io pointer for a FILE*.
void PngFlush(png_structp) {}

bool EncodePng(png_structp png, png_infop info, PngOut& out, const RgbaImage& image) {
    // Set before the first libpng call below, since PngFail jumps here: a libpng error makes
    // setjmp return 1 and the function false.
    if (setjmp(out.jump)) return false;
    png_set_write_fn(png, &out, PngAppend, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Four bytes a pixel, so a 240-pixel row takes 960; widening before the multiplication keeps
    // the offsets out of int arithmetic.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels.data() + rowBytes * static_cast<std::size_t>(y));
    png_write_end(png, nullptr);
    return !out.failed;
}

}  // namespace

bool ReadImageFile(const std::string& path, RgbaImage& image, std::string& error, int* fileWidth, int* fileHeight) {
    PictureRead read = ReadPictureFile(path);
    switch (read.fault) {
        case PictureFault::None:
            image = std::move(read.image);
            if (fileWidth) *fileWidth = read.width;
            if (fileHeight) *fileHeight = read.height;
            return true;
        case PictureFault::CannotOpen:
        case PictureFault::FileTooLarge:
            error = "cannot read " + path + ": " + PictureRefusalText(read.refusal);
            return false;
        case PictureFault::CannotDecode: break;
    }
    // Reached through the break for CannotDecode alone; the other cases have returned.
    error = path + " is not a PNG, BMP or JPEG picture that can be read (" + PictureRefusalText(read.refusal) + ")";
    return false;
}

bool WritePngFile(const std::string& path, const RgbaImage& image, std::string& error) {
    if (!image.IsValid()) {
        error = "there is no picture to write";
        return false;
    }
    std::vector<unsigned char> png;
    PngOut out{&png, false, {}};
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, PngFail, PngWarn);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    const bool encoded = info && EncodePng(writer, info, out, image);
    // Runs after success, an error jump or a failed creation alike; libpng accepts a null writer
    // here, and info is passed only when it was created.
    png_destroy_write_struct(&writer, info ? &info : nullptr);
    if (!encoded) {
        error = "cannot encode the PNG picture";
        return false;
    }
    if (!ReplaceFileWith(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tarvelin
