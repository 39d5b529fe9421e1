// The picture reader: PNG, BMP and JPEG forms written here (with libpng, libjpeg and by hand) decoded
// pixel for pixel, JPEGs turned as their Exif orientation says, and hostile files refused without a
// crash and within bounded memory, every size checked before anything is allocated for it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "splash/PictureFile.h"
#include "support/ChildProcess.h"
#include "support/RomFixtures.h"

namespace tarvelin {

// How a failed expectation shows a refusal.
void PrintTo(const PictureRefusal& refusal, std::ostream* out) {
    *out << "{reason " << static_cast<int>(refusal.reason) << ", " << refusal.width << " x " << refusal.height
         << ", value " << refusal.value << ", \"" << refusal.message << "\"}";
}

namespace {

using testing::Bytes;
using testing::TempDir;
using testing::WriteBytes;

// Builds pictures in memory and checks what the picture reader makes of them. The writers turn a
// colour function or packed rows into file bytes, the reader decodes these from memory or from a
// file, and ExpectPixels compares the result with a function of x and y. Damaged and oversized
// files go through RefusalInChild, which reads them in a child process to measure memory and
// notice a crash, then once more in the test to get the reason. The writers keep no state between
// calls.
constexpr long kMiB = 1 << 20;

struct Rgba {
    uint8_t r, g, b, a;
};

Rgba PixelAt(const RgbaImage& image, int x, int y) {
    // Rows follow each other without padding, four bytes a pixel: in a picture 3 wide, pixel (1,
    // 1) starts at (1 * 3 + 1) * 4 = 16. The cast makes the product as wide as a size. x and y
    // must lie within the picture.
    const uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Every pixel of image, within tolerance of each channel of expected(x, y).
void ExpectPixels(const RgbaImage& image, int width, int height, const std::function<Rgba(int, int)>& expected,
                  int tolerance = 0) {
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // Must come before the loop, since PixelAt checks no bounds. A failed ASSERT leaves this
    // function only; the test that called it goes on.
    ASSERT_EQ(image.pixels.size(), std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba got = PixelAt(image, x, y), want = expected(x, y);
            const int channels[4][2] = {{got.r, want.r}, {got.g, want.g}, {got.b, want.b}, {got.a, want.a}};
            // ASSERT stops at the first wrong pixel, so a picture that is wrong throughout gives
            // one message and not thousands.
            for (const auto& c : channels) ASSERT_LE(std::abs(c[0] - c[1]), tolerance) << "pixel " << x << "," << y;
        }
}

// Low byte first, as BMP stores its numbers; bits above the lowest 16 are dropped. A height of -2
// in the 12-byte header would become FE FF.
void Put16(Bytes& to, uint32_t v) { to.insert(to.end(), {uint8_t(v), uint8_t(v >> 8)}); }
// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void Put32(Bytes& to, uint32_t v) { Put16(to, v & 0xFFFF), Put16(to, v >> 16); }

// --- writers -------------------------------------------------------------------------------------

struct PngForm {
    int colorType, depth;
    bool interlaced = false;
    std::vector<png_color> palette = {};
    // One alpha value for each palette entry from the first on; entries past its end are opaque.
    // With {0, 128} and three colours the third has alpha 255.
    std::vector<uint8_t> transparency = {};
};

// A PNG of rows given packed as the form stores them, top row first.
Bytes Png(int width, int height, const PngForm& form, const std::vector<Bytes>& rows) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);  // without a jump buffer, libpng aborts on an error
    // Hands libpng the address of out as its io pointer; the callback appends every piece there,
    // so out must live until png_write_end returns.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, std::size_t size) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, form.depth, form.colorType,
                 form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!form.palette.empty()) png_set_PLTE(png, info, form.palette.data(), static_cast<int>(form.palette.size()));
    if (!form.transparency.empty())
        png_set_tRNS(png, info, form.transparency.data(), static_cast<int>(form.transparency.size()), nullptr);
    // Writes the chunks that come before the pixels, so the palette and the transparency have to
    // be set by now.
    png_write_info(png, info);
    // Seven passes for an interlaced picture, otherwise one. Every pass is given all the full
    // rows, and libpng picks the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (const Bytes& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA PNG of colour(x, y).
Bytes RgbaPng(int width, int height, const std::function<Rgba(int, int)>& colour, bool interlaced = false) {
    std::vector<Bytes> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba p = colour(x, y);
            rows[y].insert(rows[y].end(), {p.r, p.g, p.b, p.a});
        }
    return Png(width, height, {PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced}, rows);
}

struct JpegForm {
    // gray wins over cmyk when both are set, because the writer asks for it first.
    bool gray = false, progressive = false, cmyk = false, subsampled = false;
    Bytes app1 = {};                         // an APP1 marker's data, when not empty
    std::vector<jpeg_scan_info> scans = {};  // a scan script of its own
};

// A JPEG of colour(x, y) at quality 100, with full-size chroma unless subsampled; a CMYK one stores Adobe's inverted
// ink for the colour.
Bytes Jpeg(int width, int height, const std::function<Rgba(int, int)>& colour, const JpegForm& form = {}) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on an error, so no failure comes back from the
    // calls below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer itself and lets it grow; buffer and size hold their final
    // values only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = form.gray ? 1 : form.cmyk ? 4 : 3;
    info.in_color_space = form.gray ? JCS_GRAYSCALE : form.cmyk ? JCS_CMYK : JCS_RGB;
    // Derives the stored colour space from in_color_space, so that must be set first. It also
    // resets quality, sampling and scans, so changes to those come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Factors of 1 x 1 store chroma as finely as brightness. The default halves it both ways,
    // which would blend the colours of neighbouring blocks and push pixels near an edge out of
    // tolerance.
    for (int c = 0; c < info.num_components && !form.subsampled; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (form.progressive) jpeg_simple_progression(&info);
    // Comes after jpeg_simple_progression, so a script given here replaces the standard one.
    // libjpeg keeps only the pointer, and form outlives the compression.
    if (!form.scans.empty()) {
        info.scan_info = form.scans.data();
        info.num_scans = static_cast<int>(form.scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    // A marker can be written only between jpeg_start_compress and the first row of pixels.
    if (!form.app1.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, form.app1.data(), static_cast<unsigned>(form.app1.size()));
    Bytes row(static_cast<std::size_t>(width) * info.input_components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = colour(x, y);
            // Grey takes the red channel; CMYK has no black ink, its others inverted as Adobe stores them.
            const uint8_t values[4] = {p.r, p.g, p.b, 255};
            // Copies as many bytes as the form has components: 1 for grey, 3 for RGB, 4 for CMYK.
            // Pure red goes into a CMYK row as 255, 0, 0, 255.
            std::memcpy(row.data() + x * info.input_components, values, std::size_t(info.input_components));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied before the free below: jpeg_destroy_compress does not release the buffer of
    // jpeg_mem_dest, which came from malloc and belongs to the caller.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// An Exif block whose first directory holds the orientation, little- or big-endian.
Bytes Exif(int orientation, bool little = true) {
    // These six bytes stand before the TIFF data; the offsets inside that data count from the byte
    // order mark that follows them.
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0};
    // Writes the lowest bytes of v in the chosen order: put(0x0112, 2) gives 12 01 when
    // little-endian and 01 12 when big-endian.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) exif.push_back(static_cast<uint8_t>(v >> (8 * (little ? i : bytes - 1 - i))));
    };
    exif.insert(exif.end(),
                little ? std::initializer_list<uint8_t>{'I', 'I'} : std::initializer_list<uint8_t>{'M', 'M'});
    // The directory's offset is 8 because the byte order mark, the 42 and the offset itself take 2
    // + 2 + 4 bytes. The last 2 is the number of entries below.
    put(42, 2), put(8, 4), put(2, 2);
    // An entry is tag, type, count and value, 2 + 2 + 4 + 4 = 12 bytes. A reader that looks only
    // at the first entry misses the orientation.
    put(0x010F, 2), put(2, 2), put(1, 4), put(0, 4);  // another tag first: the camera's make
    // A 16-bit value sits at the start of its 4-byte field, so it is written as two bytes and then
    // padded. Written as one 32-bit number it would land in the wrong half when big-endian.
    put(0x0112, 2), put(3, 2), put(1, 4), put(static_cast<uint32_t>(orientation), 2), put(0, 2);
    // Offset 0 ends the chain: there is no further directory.
    put(0, 4);
    return exif;
}

struct BmpForm {
    // Chooses the layout: 12 has 16-bit sizes and no further fields, and any other value starts
    // from the 40-byte layout.
    uint32_t infoSize = 40;
    int32_t width, height;
    uint16_t bpp;
    uint32_t compression = 0, colours = 0;
    std::vector<uint32_t> masks = {};  // in the header from 52 bytes on, else after it
    Bytes palette = {};                // as it is stored: blue, green, red and a fourth byte each
};

// A BMP of the form with rows of pixel data as given, bottom row first unless the height is negative;
// offset, when given, is what the file header says instead of where the data starts.
Bytes Bmp(const BmpForm& form, const Bytes& data, int64_t offset = -1) {
    Bytes info;
    Put32(info, form.infoSize);
    if (form.infoSize == 12) {
        Put16(info, static_cast<uint32_t>(form.width)), Put16(info, static_cast<uint32_t>(form.height));
        Put16(info, 1), Put16(info, form.bpp);
    } else {
        Put32(info, static_cast<uint32_t>(form.width)), Put32(info, static_cast<uint32_t>(form.height));
        Put16(info, 1), Put16(info, form.bpp);
        for (uint32_t v : {form.compression, uint32_t(data.size()), 2835u, 2835u, form.colours, 0u}) Put32(info, v);
        // A longer header always has room for four masks, so those that the form leaves out are
        // written as 0.
        if (form.infoSize > 40)
            for (std::size_t i = 0; i < 4; ++i) Put32(info, i < form.masks.size() ? form.masks[i] : 0);
        // Makes the header as long as it claims to be. For 124 it adds zeros to the 56 bytes
        // written so far; for 20 it cuts the 40 written.
        info.resize(form.infoSize, 0);
    }
    // These masks are added to info, so they count in the start of the data: three of them after
    // 40 bytes move it from 54 to 66.
    if (form.infoSize <= 40)
        for (uint32_t m : form.masks) Put32(info, m);
    const uint32_t start = static_cast<uint32_t>(14 + info.size() + form.palette.size());
    Bytes bmp = {'B', 'M'};
    Put32(bmp, static_cast<uint32_t>(start + data.size()));
    Put32(bmp, 0);
    // Any offset from 0 up is written as given, even one that points into the header or past the
    // end; only a negative one stands for the true start.
    Put32(bmp, offset >= 0 ? static_cast<uint32_t>(offset) : start);
    bmp.insert(bmp.end(), info.begin(), info.end());
    bmp.insert(bmp.end(), form.palette.begin(), form.palette.end());
    bmp.insert(bmp.end(), data.begin(), data.end());
    return bmp;
}

PictureRead Read(const Bytes& bytes) { return ReadPicture(std::span<const uint8_t>(bytes.data(), bytes.size())); }

using testing::ExtraPeakMemory;

// A refusal of ours, with the values it names.
PictureRefusal Ours(PictureReason reason, uint64_t value = 0) { return {reason, 0, 0, value, {}}; }
PictureRefusal OfSize(PictureReason reason, int64_t width, int64_t height) { return {reason, width, height, 0, {}}; }
// A refusal in the decoding library's words.
PictureRefusal Library(std::string message) { return {PictureReason::Library, 0, 0, 0, std::move(message)}; }
const PictureRefusal kRead{};  // no refusal

// The refusal is expected, its library message only as far as expected gives it.
void ExpectRefusal(const PictureRefusal& refusal, const PictureRefusal& expected) {
    if (expected.reason != PictureReason::Library) {
        EXPECT_EQ(refusal, expected);
        return;
    }
    EXPECT_EQ(refusal.reason, PictureReason::Library);
    EXPECT_EQ(refusal.message.substr(0, expected.message.size()), expected.message) << refusal.message;
}

// What the file is refused for, read in a child of its own that must live and cost less than limit;
// no refusal when it is read.
PictureRefusal RefusalInChild(const std::string& path, long limit) {
    const long extra = ExtraPeakMemory([&] {
        const PictureRead read = ReadPictureFile(path);
        if (!read.ok() && (read.refusal.reason == PictureReason::None || read.image.IsValid())) std::abort();
    });
    EXPECT_GE(extra, 0) << "the reader died";
    EXPECT_LT(extra, limit);
    return ReadPictureFile(path).refusal;
}

// The pixels of a picture one row high.
std::function<Rgba(int, int)> Row(std::vector<Rgba> pixels) {
    // The list is captured by value, so the function stays usable after the argument is gone. y is
    // ignored, as there is only one row.
    return [pixels](int x, int) { return pixels[std::size_t(x)]; };
}

TEST(PictureFile, PngFormsDecodeToTheirPixels) {
    const Rgba w{255, 255, 255, 255}, k{0, 0, 0, 255};
    const auto gradient = [](int x, int y) {
        return Rgba{uint8_t(x * 25), uint8_t(y * 25), uint8_t(x * y), uint8_t(255 - x - y)};
    };
    struct Case {
        const char* name;
        Bytes png;
        int width, height;
        std::function<Rgba(int, int)> expected;
    };
    const Case cases[] = {
        {"RGBA, 8 bits", RgbaPng(3, 2, gradient), 3, 2, gradient},
        {"RGBA, interlaced", RgbaPng(10, 9, gradient, true), 10, 9, gradient},
        {"RGB", Png(2, 1, {PNG_COLOR_TYPE_RGB, 8}, {{10, 20, 30, 40, 50, 60}}), 2, 1,
         Row({{10, 20, 30, 255}, {40, 50, 60, 255}})},
        {"grey, 1 bit", Png(9, 1, {PNG_COLOR_TYPE_GRAY, 1}, {{0xA5, 0x80}}), 9, 1, Row({w, k, w, k, k, w, k, w, w})},
        {"grey and alpha, 16 bits",
         Png(2, 1, {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {{0x80, 0x80, 0xFF, 0xFF, 0, 0, 0x33, 0x33}}), 2, 1,
         Row({{0x80, 0x80, 0x80, 255}, {0, 0, 0, 0x33}})},
        {"palette of 4 bits with transparency",
         Png(3, 1, {PNG_COLOR_TYPE_PALETTE, 4, false, {{255, 0, 0}, {0, 255, 0}, {1, 2, 3}}, {0, 128}}, {{0x01, 0x20}}),
         3, 1, Row({{255, 0, 0, 0}, {0, 255, 0, 128}, {1, 2, 3, 255}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRead read = Read(c.png);
        ASSERT_TRUE(read.ok()) << ::testing::PrintToString(read.refusal);
        ExpectPixels(read.image, c.width, c.height, c.expected);
    }
}

TEST(PictureFile, BmpFormsDecodeToTheirPixels) {
    // Three pixels of 24 bits and their padding; the expected pixels, top row first.
    const Bytes row24 = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    const Bytes grb = {0, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};  // a palette of green, red and blue
    struct Case {
        const char* name;
        BmpForm form;
        Bytes data;
        std::vector<Rgba> pixels;
    };
    Bytes twoRows24 = row24;
    twoRows24.insert(twoRows24.end(), {9, 9, 9, 8, 8, 8, 7, 7, 7, 0, 0, 0});
    const Rgba grey9{9, 9, 9, 255}, grey8{8, 8, 8, 255}, grey7{7, 7, 7, 255};
    const Bytes row24short(row24.begin(), row24.begin() + 9), greenRed(grb.begin(), grb.begin() + 8);
    const Rgba clearRed{255, 0, 0, 0}, dimBlue{0, 0, 132, 255};
    const std::vector<uint32_t> rgbaHigh = {0xFF000000u, 0xFF0000, 0xFF00, 0xFF};  // red in the high byte
    std::vector<Rgba> redEnds(9, green);
    redEnds.front() = redEnds.back() = red;
    const Case cases[] = {
        {"24 bits, bottom up", {40, 3, 2, 24}, twoRows24, {grey9, grey8, grey7, red, green, blue}},
        {"24 bits, top down", {40, 3, -2, 24}, twoRows24, {red, green, blue, grey9, grey8, grey7}},
        {"24 bits, the last row unpadded", {40, 3, 1, 24}, row24short, {red, green, blue}},
        {"32 bits, fourth bytes all 0: opaque", {40, 2, 1, 32}, {0, 0, 255, 0, 255, 0, 0, 0}, {red, blue}},
        {"32 bits, fourth bytes alpha", {40, 2, 1, 32}, {0, 0, 255, 0, 255, 0, 0, 77}, {clearRed, {0, 0, 255, 77}}},
        {"32 bits, V5 masks", {124, 2, 1, 32, 3, 0, rgbaHigh}, {7, 3, 2, 1, 0, 0, 0, 255}, {{1, 2, 3, 7}, clearRed}},
        {"16 bits, 5-5-5", {40, 2, 1, 16}, {0x00, 0x7C, 0x1F, 0x00}, {red, blue}},
        {"16 bits, 5-6-5 masks",
         {40, 2, 1, 16, 3, 0, {0xF800, 0x07E0, 0x001F}},
         {0xE0, 0x07, 0x10, 0},
         {green, dimBlue}},
        {"8 bits, a palette of three", {40, 4, 1, 8, 0, 3, {}, grb}, {1, 0, 2, 3}, {red, green, blue, black}},
        {"4 bits", {40, 3, 1, 4, 0, 3, {}, grb}, {0x21, 0x00, 0, 0}, {blue, red, green}},
        {"1 bit, top down", {40, 9, -1, 1, 0, 2, {}, greenRed}, {0x80, 0x80, 0, 0}, redEnds},
        // Fewer palette entries than the header says: the pixel data starts where the file header says.
        {"a short palette", {40, 2, 1, 8, 0, 0, {}, grb}, {2, 0, 0, 0}, {blue, green}},
        {"OS/2's 12-byte header, 3 bytes a colour",
         {12, 2, 1, 1, 0, 0, {}, {0, 0, 255, 255, 0, 0}},
         {0x40, 0, 0, 0},
         {red, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRead read = Read(Bmp(c.form, c.data));
        ASSERT_TRUE(read.ok()) << ::testing::PrintToString(read.refusal);
        const int width = c.form.width, height = std::abs(c.form.height);
        ExpectPixels(read.image, width, height, [&](int x, int y) { return c.pixels[std::size_t(y) * width + x]; });
    }
}

// Blocks of 8 x 8 pixels, six across three columns and two rows, each a colour of its own.
Rgba Block(int bx, int by) {
    const Rgba colours[2][3] = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
                                {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}}};
    return colours[by][bx];
}
// Valid for x below 24 and y below 16, the extent of the six blocks. They line up with the 8 x 8
// blocks that JPEG encodes, so each of those holds one flat colour and loses very little.
Rgba Blocks(int x, int y) { return Block(x / 8, y / 8); }
// One colour throughout, so even the largest pictures below compress to small files.
Rgba Flat(int, int) { return {10, 200, 30, 255}; }

TEST(PictureFile, JpegFormsDecodeCloseToTheirPixels) {
    const auto grey = [](int x, int y) {
        const Rgba b = Blocks(x, y);
        return Rgba{b.r, b.r, b.r, 255};
    };
    struct Case {
        const char* name;
        Bytes jpeg;
        std::function<Rgba(int, int)> expected;
    };
    const Case cases[] = {
        {"baseline", Jpeg(24, 16, Blocks), Blocks},
        {"progressive", Jpeg(24, 16, Blocks, {.progressive = true}), Blocks},
        {"greyscale", Jpeg(24, 16, Blocks, {.gray = true}), grey},
        {"Adobe CMYK", Jpeg(24, 16, Blocks, {.cmyk = true}), Blocks},
        {"an APP1 that is no Exif", Jpeg(24, 16, Blocks, {.app1 = testing::TextBytes("http://ns.adobe.com/xap/1.0/")}),
         Blocks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRead read = Read(c.jpeg);
        ASSERT_TRUE(read.ok()) << ::testing::PrintToString(read.refusal);
        ExpectPixels(read.image, 24, 16, c.expected, 6);
    }
}

TEST(PictureFile, JpegIsTurnedAsItsExifOrientationSays) {
    struct Case {
        int orientation;
        Bytes app1;
        int width, height;
        int topLeft[2], topRight[2], bottomLeft[2];  // the blocks that show in the corners
    };
    const Case cases[] = {
        {1, Exif(1), 24, 16, {0, 0}, {2, 0}, {0, 1}},        {2, Exif(2), 24, 16, {2, 0}, {0, 0}, {2, 1}},
        {3, Exif(3), 24, 16, {2, 1}, {0, 1}, {2, 0}},        {4, Exif(4), 24, 16, {0, 1}, {2, 1}, {0, 0}},
        {5, Exif(5), 16, 24, {0, 0}, {0, 1}, {2, 0}},        {6, Exif(6), 16, 24, {0, 1}, {0, 0}, {2, 1}},
        {7, Exif(7), 16, 24, {2, 1}, {2, 0}, {0, 1}},        {8, Exif(8), 16, 24, {2, 0}, {2, 1}, {0, 0}},
        {6, Exif(6, false), 16, 24, {0, 1}, {0, 0}, {2, 1}},  // big-endian
        {9, Exif(9), 24, 16, {0, 0}, {2, 0}, {0, 1}},         // no orientation: as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const PictureRead read = Read(Jpeg(24, 16, Blocks, {.app1 = c.app1}));
        ASSERT_TRUE(read.ok()) << ::testing::PrintToString(read.refusal);
        ASSERT_EQ(read.image.width, c.width);
        ASSERT_EQ(read.image.height, c.height);
        const std::pair<const int*, Rgba> corners[] = {{c.topLeft, PixelAt(read.image, 3, 3)},
                                                       {c.topRight, PixelAt(read.image, c.width - 4, 3)},
                                                       {c.bottomLeft, PixelAt(read.image, 3, c.height - 4)}};
        for (const auto& [block, got] : corners) {
            const Rgba want = Block(block[0], block[1]);
            EXPECT_NEAR(got.r, want.r, 6);
            EXPECT_NEAR(got.g, want.g, 6);
            EXPECT_NEAR(got.b, want.b, 6);
        }
    }
}

TEST(PictureFile, FileAndMemoryReadAlike) {
    TempDir dir;
    const Bytes files[] = {RgbaPng(5, 3, Blocks), Jpeg(24, 16, Blocks, {.progressive = true, .app1 = Exif(6)}),
                           Bmp({.width = 1, .height = 1, .bpp = 24}, {1, 2, 3, 0}),
                           testing::TextBytes("not a picture")};
    for (const Bytes& bytes : files) {
        WriteBytes(dir.File("picture"), bytes);
        const PictureRead fromFile = ReadPictureFile(dir.File("picture")), fromMemory = Read(bytes);
        EXPECT_EQ(fromFile.fault, fromMemory.fault);
        EXPECT_EQ(fromFile.refusal, fromMemory.refusal);
        EXPECT_EQ(fromFile.image.width, fromMemory.image.width);
        EXPECT_EQ(fromFile.image.pixels, fromMemory.image.pixels);
    }
    const PictureRead missing = ReadPictureFile(dir.File("missing.png"));
    EXPECT_EQ(missing.fault, PictureFault::CannotOpen);
    EXPECT_EQ(missing.refusal, Ours(PictureReason::NoSuchFile));
    // Something that is there but is no file to read is not called missing.
    ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
    for (const std::string& other : {dir.Dir(), dir.File("pipe.png"), std::string("/dev/urandom")}) {
        const PictureRead read = ReadPictureFile(other);
        EXPECT_EQ(read.fault, PictureFault::CannotOpen) << other;
        EXPECT_EQ(read.refusal, Ours(PictureReason::NotRegularFile)) << other;
    }
    // A file past the cap is refused by its length, unread.
    WriteBytes(dir.File("huge.bmp"), Bmp({.width = 1, .height = 1, .bpp = 24}, {1, 2, 3, 0}));
    std::filesystem::resize_file(dir.File("huge.bmp"), kMaxPictureFileBytes + 1);
    const PictureRead huge = ReadPictureFile(dir.File("huge.bmp"));
    EXPECT_EQ(huge.fault, PictureFault::FileTooLarge);
    EXPECT_EQ(huge.refusal, Ours(PictureReason::FileTooLarge));
}

// A JPEG of one 8 x 8 block whose Huffman table claims 16 x 200 codes, more than the 256 any table
// may have, and supplies them all.
Bytes OversizedHuffmanJpeg() {
    // The start of the file and a quantization table whose length 0x43 is 67: 2 for itself, 1 for
    // the table's number and the 64 entries added next.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    jpeg.resize(jpeg.size() + 64, 1);
    jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0x00, 0x0B, 8, 0x00, 0x08, 0x00, 0x08, 1, 1, 0x11, 0x00});
    // The length matches what follows, 2 + 1 + 16 + 3200 = 3219, stored as 0C 93. The segment is
    // thus complete, and only the number of codes is wrong.
    const int codes = 16 * 200, length = 2 + 1 + 16 + codes;
    jpeg.insert(jpeg.end(), {0xFF, 0xC4, uint8_t(length >> 8), uint8_t(length), 0x00});
    jpeg.insert(jpeg.end(), 16, 200);
    for (int i = 0; i < codes; ++i) jpeg.push_back(static_cast<uint8_t>(i));
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0xD9});
    return jpeg;
}

void PutBigEndian(uint8_t* at, uint32_t v, int bytes) {
    // Overwrites in place, high byte first, so 0x1234 in two bytes is 12 34. The room at the
    // target must already be there.
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// A PNG's first bytes up to its IHDR, claiming width x height.
Bytes PngHeader(uint32_t width, uint32_t height) {
    Bytes png = RgbaPng(1, 1, Blocks);
    // The signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4, together 33. The width is at
    // 16 and the height at 20.
    png.resize(33);
    PutBigEndian(png.data() + 16, width, 4), PutBigEndian(png.data() + 20, height, 4);
    // The checksum covers the chunk's type and data, 17 bytes from 12 on. Without a new one the
    // header would be refused for its checksum before its size mattered.
    PutBigEndian(png.data() + 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)), 4);
    return png;
}

// A valid PNG of one pixel with count zTXt chunks before its data, each inflating to 8 MB of text.
Bytes PngOfTextBombs(int count) {
    const Bytes png = RgbaPng(1, 1, Blocks);
    Bytes text(8000000, 'z');
    uLongf packedSize = compressBound(text.size());
    // Room for length and type (8), the keyword k with its zero byte and the method byte (3), the
    // packed text at its largest and the checksum (4).
    Bytes chunk(8 + 3 + packedSize + 4);
    std::memcpy(chunk.data() + 4, "zTXtk\0\0", 7);
    // packedSize goes in as the room available and comes out as the size used, so the chunk is cut
    // to fit only afterwards.
    compress2(chunk.data() + 11, &packedSize, text.data(), text.size(), 9);
    chunk.resize(11 + packedSize + 4);
    // The length counts the data alone, the 3 bytes and the packed text, while the checksum below
    // also covers the 4 bytes of the type, hence packedSize + 7.
    PutBigEndian(chunk.data(), static_cast<uint32_t>(packedSize + 3), 4);
    PutBigEndian(chunk.data() + 11 + packedSize, static_cast<uint32_t>(crc32(0, chunk.data() + 4, packedSize + 7)), 4);
    Bytes bombs(png.begin(), png.begin() + 33);  // the signature and IHDR
    for (int i = 0; i < count; ++i) bombs.insert(bombs.end(), chunk.begin(), chunk.end());
    bombs.insert(bombs.end(), png.begin() + 33, png.end());
    return bombs;
}

// A JPEG whose frame header claims width x height, its data that of a picture of 8 x 8.
Bytes JpegClaiming(uint16_t width, uint16_t height) {
    Bytes jpeg = Jpeg(8, 8, Blocks, {.gray = true});
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // After the marker come two bytes of length and one of precision, so the height is at
            // i + 5 and the width, which follows it, at i + 7. The loop's bound keeps i + 8, the
            // last byte written, inside the file.
            PutBigEndian(jpeg.data() + i + 5, height, 2), PutBigEndian(jpeg.data() + i + 7, width, 2);
            break;
        }
    return jpeg;
}

// A progressive scan script of one component, each coefficient in 11 steps of successive
// approximation: 704 scans, all valid.
std::vector<jpeg_scan_info> ManyScans() {
    std::vector<jpeg_scan_info> scans;
    for (int k = 0; k < 64; ++k)
        for (int al = 10; al >= 0; --al) scans.push_back({1, {0}, k, k, al == 10 ? 0 : al + 1, al});
    return scans;
}

TEST(PictureFile, HostileFilesCostNoCrashAndLittleMemory) {
    const Bytes valid = Jpeg(16, 16, Blocks);
    struct Case {
        const char* name;
        Bytes bytes;
        PictureRefusal refusal;  // a library's message: the start of it
    };
    const Case cases[] = {
        {"a JPEG with a Huffman table past 256 codes", OversizedHuffmanJpeg(),
         Library("Bogus Huffman table definition")},
        {"a BMP 2^31 pixels wide the wrong way", Bmp({.width = INT32_MIN, .height = 1, .bpp = 24}, {}),
         OfSize(PictureReason::PictureEmpty, -2147483648, 1)},
        {"a BMP 2^31 pixels high, top down", Bmp({.width = 1, .height = INT32_MIN, .bpp = 24}, {}),
         OfSize(PictureReason::PastSide, 1, 2147483648)},
        {"a BMP header alone claiming 2 GiB of pixels", Bmp({.width = 32768, .height = 16384, .bpp = 32}, {}),
         OfSize(PictureReason::PastSide, 32768, 16384)},
        {"a BMP header alone claiming a picture within the cap", Bmp({.width = 8000, .height = 4000, .bpp = 32}, {}),
         Ours(PictureReason::BmpPixelsEndEarly)},
        {"a BMP of 0 pixels", Bmp({.width = 0, .height = 1, .bpp = 24}, {}), OfSize(PictureReason::PictureEmpty, 0, 1)},
        {"a BMP run-length compressed",
         Bmp({.width = 1, .height = 1, .bpp = 8, .compression = 1, .palette = {1, 2, 3, 0}}, {0, 1, 0, 1}),
         Ours(PictureReason::BmpRunLength)},
        {"a BMP of 2 bits a pixel", Bmp({.width = 1, .height = 1, .bpp = 2, .palette = {1, 2, 3, 0}}, {0, 0, 0, 0}),
         Ours(PictureReason::BmpBitsPerPixel, 2)},
        {"a BMP of an unknown header size", Bmp({.infoSize = 20, .width = 1, .height = 1, .bpp = 24}, {0, 0, 0, 0}),
         Ours(PictureReason::BmpHeaderSize, 20)},
        {"a BMP whose masks are not contiguous",
         Bmp({.width = 1, .height = 1, .bpp = 16, .compression = 3, .masks = {0x5000, 0x07E0, 0x001F}}, {0, 0, 0, 0}),
         Ours(PictureReason::BmpMasksDamaged)},
        {"a BMP whose data starts inside its header", Bmp({.width = 1, .height = 1, .bpp = 24}, {0, 0, 0, 0}, 20),
         Ours(PictureReason::BmpPixelsInsideHeader)},
        {"a BMP whose data starts past its end", Bmp({.width = 1, .height = 1, .bpp = 24}, {0, 0, 0, 0}, 4000),
         Ours(PictureReason::BmpPixelsEndEarly)},
        {"a truncated BMP header", Bytes{'B', 'M', 0, 0}, Ours(PictureReason::BmpHeaderEndsEarly)},
        {"a PNG header claiming 2^31 - 1 pixels a side", PngHeader(0x7FFFFFFF, 0x7FFFFFFF),
         Library("Invalid IHDR data")},
        {"a PNG header alone within the cap", PngHeader(8192, 4096), Ours(PictureReason::PngDataEndsEarly)},
        {"a truncated JPEG", Bytes(valid.begin(), valid.begin() + static_cast<long>(valid.size()) * 2 / 3),
         Library("Premature end of JPEG file")},
        {"a JPEG claiming 60000 x 60000 pixels", JpegClaiming(60000, 60000),
         OfSize(PictureReason::PastSide, 60000, 60000)},
        {"a JPEG claiming 8192 x 4096 pixels", JpegClaiming(8192, 4096),
         Library("Corrupt JPEG data: premature end of data segment")},
        {"a JPEG of 704 scans", Jpeg(8, 8, Blocks, {.gray = true, .scans = ManyScans()}),
         Ours(PictureReason::JpegTooManyScans)},
        {"nothing", {}, Ours(PictureReason::UnknownFormat)},
        // Read, but without keeping the text.
        {"a PNG of 200 text chunks of 8 MB each", PngOfTextBombs(200), kRead},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File("hostile"), c.bytes);
        ExpectRefusal(RefusalInChild(dir.File("hostile"), 32 * kMiB), c.refusal);
    }
}

TEST(PictureFile, SizesPastTheCapAreRefusedBeforeAllocation) {
    struct Case {
        const char* name;
        Bytes bytes;
        PictureRefusal refusal;
    };
    const Case cases[] = {
        {"a BMP 8193 wide, its data all there",
         Bmp({.width = 8193, .height = 1, .bpp = 8, .palette = {0, 0, 0, 0}}, Bytes(8196, 0)),
         OfSize(PictureReason::PastSide, 8193, 1)},
        {"a BMP 8193 high", Bmp({.width = 1, .height = 8193, .bpp = 1, .palette = {0, 0, 0, 0}}, Bytes(8193 * 4, 0)),
         OfSize(PictureReason::PastSide, 1, 8193)},
        {"a BMP of 8192 x 8192", Bmp({.width = 8192, .height = 8192, .bpp = 24}, {}),
         OfSize(PictureReason::PastPixels, 8192, 8192)},
        {"a PNG 8193 wide", RgbaPng(8193, 1, Flat), OfSize(PictureReason::PastSide, 8193, 1)},
        {"a PNG 8193 high", RgbaPng(1, 8193, Flat), OfSize(PictureReason::PastSide, 1, 8193)},
        {"a JPEG 8193 wide", JpegClaiming(8193, 8), OfSize(PictureReason::PastSide, 8193, 8)},
        {"a JPEG of 8192 x 8192", JpegClaiming(8192, 8192), OfSize(PictureReason::PastPixels, 8192, 8192)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File("large"), c.bytes);
        EXPECT_EQ(RefusalInChild(dir.File("large"), 16 * kMiB), c.refusal);
        EXPECT_EQ(Read(c.bytes).fault, PictureFault::CannotDecode);
    }
}

TEST(PictureFile, TheLargestPicturesCostLessThan256MiB) {
    TempDir dir;
    struct Case {
        const char* name;
        Bytes bytes;
        PictureRefusal refusal;     // none when it is read
        int width = 0, height = 0;  // of the picture decoded, upright
        long most = 256 * kMiB;     // the memory it may take
    };
    const Case cases[] = {
        {"a PNG of 8192 x 4096", RgbaPng(8192, 4096, Flat), kRead, 8192, 4096},
        // A JPEG is decoded at an eighth: a progressive one then holds only its coefficients.
        {"a progressive JPEG of 8192 x 4096", Jpeg(8192, 4096, Flat, {.progressive = true, .subsampled = true}), kRead,
         1024, 512, 112 * kMiB},
        {"a progressive JPEG of 4096 x 8192", Jpeg(4096, 8192, Flat, {.progressive = true, .subsampled = true}), kRead,
         512, 1024, 112 * kMiB},
        {"a JPEG of 8192 x 4096 turned upright", Jpeg(8192, 4096, Flat, {.app1 = Exif(6)}), kRead, 512, 1024,
         16 * kMiB},
        // Its coefficients alone would take 192 MiB.
        {"a progressive JPEG of 8192 x 4096, chroma full size", Jpeg(8192, 4096, Flat, {.progressive = true}),
         Library("Backing store not supported")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File("large"), c.bytes);
        const long extra = ExtraPeakMemory([&] {
            const PictureRead read = ReadPictureFile(dir.File("large"));
            if (read.refusal != c.refusal) std::abort();
            if (read.ok() && (read.image.width != c.width || read.image.height != c.height)) std::abort();
        });
        EXPECT_GE(extra, 0) << "the reader died or gave another result";
        if (c.width == 8192) {
            EXPECT_GT(extra, 128 * kMiB);  // it was read whole
        }
        EXPECT_LT(extra, c.most * testing::kSanitizerMemoryFactor);
    }
}

TEST(PictureFile, AJpegIsDecodedSmallerOnlyWhereTwiceTheScreenIsLeft) {
    // Below 960 x 640 nothing is reduced, so that the splash of an ordinary picture stays what it was;
    // the reduction keeps at least 480 x 320 upright, which the splash's scaler then averages down.
    struct Case {
        int width, height;
        Bytes app1;
        int decodedWidth, decodedHeight;  // upright
    };
    const Case cases[] = {
        {959, 640, {}, 959, 640},      {960, 639, {}, 960, 639},      {960, 640, {}, 480, 320},
        {1919, 1280, {}, 960, 640},    {1920, 1280, {}, 480, 320},    {8000, 700, {}, 4000, 350},
        {4000, 4000, {}, 500, 500},    {640, 960, Exif(6), 480, 320},  // turned: the file's 640 is the upright height
        {960, 640, Exif(6), 640, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.app1.empty() ? "" : " turned"));
        const PictureRead read = Read(Jpeg(c.width, c.height, Flat, {.subsampled = true, .app1 = c.app1}));
        ASSERT_TRUE(read.ok()) << ::testing::PrintToString(read.refusal);
        EXPECT_EQ(read.image.width, c.decodedWidth);
        EXPECT_EQ(read.image.height, c.decodedHeight);
        const bool turned = !c.app1.empty();
        EXPECT_EQ(read.width, turned ? c.height : c.width);
        EXPECT_EQ(read.height, turned ? c.width : c.height);
    }
}

}  // namespace
}  // namespace tarvelin
