#include "splash/PictureFile.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "common/Bytes.h"
#include "common/FileProbe.h"

namespace tarvelin {

namespace {

// The input, taken in order a chunk at a time, from memory or from a file no further than the cap.
class Source {
public:
    explicit Source(std::span<const uint8_t> bytes) : chunk_(bytes) {}
    explicit Source(std::FILE* file) : file_(file), buffer_(1 << 16) {}

    // The next bytes, at most most of them; empty at the end of the input.
    std::span<const uint8_t> Take(std::size_t most) {
        if (chunk_.empty() && file_ && taken_ < kMaxPictureFileBytes) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<uint64_t>(buffer_.size(), kMaxPictureFileBytes - taken_));
            chunk_ = std::span<const uint8_t>(buffer_.data(), std::fread(buffer_.data(), 1, want, file_));
        }
        const auto got = chunk_.first(std::min(most, chunk_.size()));
        chunk_ = chunk_.subspan(got.size());
        taken_ += got.size();
        return got;
    }
    // Copies the next size bytes to to; false when the input ends before.
    bool Read(uint8_t* to, std::size_t size) {
        while (size > 0) {
            const auto got = Take(size);
            if (got.empty()) return false;
            std::memcpy(to, got.data(), got.size());
            to += got.size();
            size -= got.size();
        }
        return true;
    }
    bool Skip(uint64_t size) {
        for (; size > 0;) {
            const auto got = Take(static_cast<std::size_t>(std::min<uint64_t>(size, SIZE_MAX)));
            if (got.empty()) return false;
            size -= got.size();
        }
        return true;
    }
    // Whether the input starts with magic, taking nothing; asked before anything is taken.
    bool StartsWith(std::string_view magic) {
        Take(0);
        return chunk_.size() >= magic.size() && std::memcmp(chunk_.data(), magic.data(), magic.size()) == 0;
    }
    uint64_t Taken() const { return taken_; }

private:
    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    std::span<const uint8_t> chunk_;
    uint64_t taken_ = 0;
};

// Why a picture of that size is not taken; empty when it is.
std::string SizeFault(int64_t width, int64_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) return "the picture is " + size;
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return "the picture is " + size + ", more than " + std::to_string(kMaxPictureSide) + " on a side";
    if (width * height > kMaxPicturePixels)
        return "the picture is " + size + ", more than " + std::to_string(kMaxPicturePixels) + " in all";
    return {};
}

// The decoded picture, turned upright as it fills (orientation as Exif gives it, 1 for upright). Rows
// that come top first grow it row by row, so that a file whose data ends early costs no more memory
// than it held.
class Canvas {
public:
    Canvas(int width, int height, int orientation)
        : width_(width), height_(height), orientation_(orientation), rowBytes_(static_cast<std::size_t>(width) * 4),
          total_(rowBytes_ * static_cast<std::size_t>(height)) {
        const bool turned = orientation >= 5;
        image_.width = turned ? height : width;
        image_.height = turned ? width : height;
        image_.pixels.reserve(total_);
    }

    // Source row y where the decoder may write it, for an upright picture.
    uint8_t* RowInPlace(int y) {
        const std::size_t at = rowBytes_ * static_cast<std::size_t>(y);
        image_.pixels.resize(at == image_.pixels.size() ? at + rowBytes_ : total_);
        return image_.pixels.data() + at;
    }
    // Puts source row y, width RGBA pixels, where the orientation takes it.
    void PutRow(int y, const uint8_t* rgba) {
        if (orientation_ == 1) {
            std::memcpy(RowInPlace(y), rgba, rowBytes_);
            return;
        }
        image_.pixels.resize(total_);
        const int w = width_, h = height_;
        for (int x = 0; x < w; ++x) {
            int tx = x, ty = y;  // where the pixel goes, in the turned picture
            switch (orientation_) {
                case 2: tx = w - 1 - x; break;
                case 3: tx = w - 1 - x, ty = h - 1 - y; break;
                case 4: ty = h - 1 - y; break;
                case 5: tx = y, ty = x; break;
                case 6: tx = h - 1 - y, ty = x; break;
                case 7: tx = h - 1 - y, ty = w - 1 - x; break;
                case 8: tx = y, ty = w - 1 - x; break;
                default: break;
            }
            const std::size_t to =
                (static_cast<std::size_t>(ty) * static_cast<std::size_t>(image_.width) + static_cast<std::size_t>(tx)) *
                4;
            std::memcpy(image_.pixels.data() + to, rgba + std::size_t(x) * 4, 4);
        }
    }
    void MakeOpaque() {
        for (std::size_t i = 3; i < image_.pixels.size(); i += 4) image_.pixels[i] = 255;
    }
    RgbaImage Take() {
        image_.pixels.resize(total_);
        return std::move(image_);
    }

private:
    int width_, height_, orientation_;
    std::size_t rowBytes_, total_;
    RgbaImage image_;
};

// --- BMP ---------------------------------------------------------------------------------------

// One channel of a pixel of 16 or 32 bits: where its bits lie and how many there are.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;

    // False for bits that are not all together.
    bool Set(uint32_t m) {
        mask = m;
        shift = m ? std::countr_zero(m) : 0;
        bits = std::popcount(m);
        return m == 0 || std::countr_one(m >> shift) == bits;
    }
    uint8_t Of(uint32_t value, uint8_t none) const {
        if (bits == 0) return none;
        const uint32_t v = (value & mask) >> shift;
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        const uint32_t most = (1u << bits) - 1;
        return static_cast<uint8_t>((v * 255 + most / 2) / most);
    }
};

// What the BMP file header and the info header say, and how far into the file they reach.
struct BmpHeader {
    uint8_t bytes[14 + 124] = {};
    uint32_t infoSize = 0, offset = 0;
    int64_t width = 0, height = 0;
    uint32_t bpp = 0, compression = 0, colours = 0;
    bool topDown = false;
    bool masked = false;    // the channels' bits are given by masks
    bool paletted = false;  // 1, 4 or 8 bits a pixel
    uint64_t at = 0;        // the bytes read so far

    const uint8_t* Info() const { return bytes + 14; }
};

std::string ReadBmpHeader(Source& in, BmpHeader& bmp) {
    uint8_t* header = bmp.bytes;
    if (!in.Read(header, 18)) return "the BMP header ends early";
    const uint32_t infoSize = bmp.infoSize = ReadLe32(header + 14);
    const uint32_t taken[] = {12, 40, 52, 56, 64, 108, 124};
    if (std::find(std::begin(taken), std::end(taken), infoSize) == std::end(taken))
        return "a BMP header of " + std::to_string(infoSize) + " bytes is not taken";
    if (!in.Read(header + 18, infoSize - 4)) return "the BMP header ends early";
    const uint8_t* info = bmp.Info();
    bmp.offset = ReadLe32(header + 10);
    if (infoSize == 12) {
        bmp.width = ReadLe16(info + 4);
        bmp.height = ReadLe16(info + 6);
        bmp.bpp = ReadLe16(info + 10);
    } else {
        // Signed, in 64 bits, so that not even the most negative height overflows when turned.
        bmp.width = static_cast<int32_t>(ReadLe32(info + 4));
        bmp.height = static_cast<int32_t>(ReadLe32(info + 8));
        bmp.bpp = ReadLe16(info + 14);
        bmp.compression = ReadLe32(info + 16);
        bmp.colours = ReadLe32(info + 32);
    }
    bmp.topDown = bmp.height < 0;
    if (bmp.topDown) bmp.height = -bmp.height;
    if (std::string fault = SizeFault(bmp.width, bmp.height); !fault.empty()) return fault;

    // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS; OS/2's 64-byte header means another thing by 3.
    const uint32_t compression = bmp.compression, bpp = bmp.bpp;
    bmp.masked = (compression == 3 || compression == 6) && infoSize != 64;
    if (compression == 1 || compression == 2) return "run-length compressed BMP pictures are not taken";
    if (compression != 0 && !bmp.masked) return "BMP compression " + std::to_string(compression) + " is not taken";
    bmp.paletted = bpp == 1 || bpp == 4 || bpp == 8;
    if (!(bmp.paletted || bpp == 16 || bpp == 24 || bpp == 32) || (bmp.masked && bpp != 16 && bpp != 32))
        return "BMP pictures of " + std::to_string(bpp) + " bits a pixel are not taken";
    bmp.at = 14 + infoSize;
    return {};
}

// Where the bits of each channel of a 16- or 32-bit pixel lie: the masks, or the defaults.
struct BmpChannels {
    Channel red, green, blue, alpha;
    bool alphaIfAny = false;  // a 32-bit BI_RGB fourth byte that is alpha unless it is 0 everywhere
};

std::string ReadBmpChannels(Source& in, BmpHeader& bmp, BmpChannels& channels) {
    if (bmp.masked) {
        uint8_t masks[16] = {};
        if (bmp.infoSize >= 52) {
            std::memcpy(masks, bmp.Info() + 40, bmp.infoSize >= 56 ? 16 : 12);
        } else {
            const std::size_t count = bmp.compression == 6 ? 16 : 12;
            if (!in.Read(masks, count)) return "the BMP header ends early";
            bmp.at += count;
        }
        const uint32_t most = bmp.bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i)
            if (ReadLe32(masks + 4 * i) > most) return "the BMP colour masks are damaged";
        if (!channels.red.Set(ReadLe32(masks)) || !channels.green.Set(ReadLe32(masks + 4)) ||
            !channels.blue.Set(ReadLe32(masks + 8)) || !channels.alpha.Set(ReadLe32(masks + 12)))
            return "the BMP colour masks are damaged";
    } else if (bmp.bpp == 16) {
        channels.red.Set(0x7C00), channels.green.Set(0x03E0), channels.blue.Set(0x001F);
    } else if (bmp.bpp == 32) {
        channels.red.Set(0xFF0000), channels.green.Set(0xFF00), channels.blue.Set(0xFF),
            channels.alpha.Set(0xFF000000u);
        channels.alphaIfAny = true;
    }
    return {};
}

using BmpPalette = uint8_t[256][4];

std::string ReadBmpPalette(Source& in, BmpHeader& bmp, BmpPalette& palette) {
    if (!bmp.paletted) return {};
    const uint32_t entry = bmp.infoSize == 12 ? 3 : 4;
    uint32_t paletteSize = bmp.colours == 0 || bmp.colours > (1u << bmp.bpp) ? 1u << bmp.bpp : bmp.colours;
    // Some writers leave out entries they do not use: the pixel data starts where it says.
    if (bmp.offset >= bmp.at)
        paletteSize = static_cast<uint32_t>(std::min<uint64_t>(paletteSize, (bmp.offset - bmp.at) / entry));
    for (uint32_t i = 0; i < paletteSize; ++i)
        if (!in.Read(palette[i], entry)) return "the BMP palette ends early";
    bmp.at += uint64_t{paletteSize} * entry;
    if (paletteSize == 0) return "the BMP has no palette";
    return {};
}

std::string ReadBmpRows(Source& in, uint64_t length, const BmpHeader& bmp, const BmpChannels& channels,
                        const BmpPalette& palette, std::optional<Canvas>& canvas) {
    const int64_t width = bmp.width, height = bmp.height;
    const uint32_t bpp = bmp.bpp;
    // Rows are padded to four bytes; the last one's padding may be left out.
    const uint64_t rowBits = static_cast<uint64_t>(width) * bpp;
    const uint64_t stride = (rowBits + 31) / 32 * 4, used = (rowBits + 7) / 8;
    if (length < bmp.offset || length - bmp.offset < stride * static_cast<uint64_t>(height - 1) + used)
        return "the BMP pixel data ends early";

    canvas.emplace(static_cast<int>(width), static_cast<int>(height), 1);
    std::vector<uint8_t> row(static_cast<std::size_t>(stride)), rgba(static_cast<std::size_t>(width) * 4);
    bool anyAlpha = false;
    for (int64_t i = 0; i < height; ++i) {
        const std::size_t want = static_cast<std::size_t>(i + 1 < height ? stride : used);
        if (!in.Read(row.data(), want)) return "the BMP pixel data ends early";
        for (int64_t x = 0; x < width; ++x) {
            uint8_t* to = rgba.data() + x * 4;
            if (bmp.paletted) {
                const uint64_t bit = static_cast<uint64_t>(x) * bpp;
                // Entries past the palette's end were never read: black.
                const uint8_t* colour = palette[(row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1)];
                to[0] = colour[2], to[1] = colour[1], to[2] = colour[0], to[3] = 255;
            } else if (bpp == 24) {
                const uint8_t* p = row.data() + x * 3;
                to[0] = p[2], to[1] = p[1], to[2] = p[0], to[3] = 255;
            } else {
                const uint32_t v = bpp == 16 ? ReadLe16(row.data() + x * 2) : ReadLe32(row.data() + x * 4);
                to[0] = channels.red.Of(v, 0), to[1] = channels.green.Of(v, 0), to[2] = channels.blue.Of(v, 0),
                to[3] = channels.alpha.Of(v, 255);
                anyAlpha = anyAlpha || to[3] != 0;
            }
        }
        canvas->PutRow(static_cast<int>(bmp.topDown ? i : height - 1 - i), rgba.data());
    }
    if (channels.alphaIfAny && !anyAlpha) canvas->MakeOpaque();
    return {};
}

std::string ReadBmp(Source& in, uint64_t length, std::optional<Canvas>& canvas) {
    BmpHeader bmp;
    BmpChannels channels;
    BmpPalette palette = {};
    if (std::string fault = ReadBmpHeader(in, bmp); !fault.empty()) return fault;
    if (std::string fault = ReadBmpChannels(in, bmp, channels); !fault.empty()) return fault;
    if (std::string fault = ReadBmpPalette(in, bmp, palette); !fault.empty()) return fault;
    if (bmp.offset < bmp.at) return "the BMP pixel data starts inside its header";
    if (!in.Skip(bmp.offset - bmp.at)) return "the BMP pixel data ends early";
    return ReadBmpRows(in, length, bmp, channels, palette, canvas);
}

// --- PNG ---------------------------------------------------------------------------------------
// libpng leaves a failed read by longjmp: the functions it may leave hold nothing with a destructor,
// and what outlives the jump is kept by the caller.

struct PngState {
    Source* in;
    std::jmp_buf jump;
    char message[160];
};

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    std::longjmp(state->jump, 1);
}

void PngWarn(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep to, std::size_t size) {
    if (!static_cast<PngState*>(png_get_io_ptr(png))->in->Read(to, size)) png_error(png, "the PNG data ends early");
}

bool DecodePng(png_structp png, png_infop info, PngState& state, std::optional<Canvas>& canvas) {
    if (setjmp(state.jump)) return false;
    png_set_read_fn(png, &state, PngRead);
    // No chunk but the image's own is wanted: compressed text alone could inflate to gigabytes.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, 8 << 20);
    png_read_info(png, info);
    const int64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (const std::string fault = SizeFault(width, height); !fault.empty()) {
        std::snprintf(state.message, sizeof state.message, "%s", fault.c_str());
        return false;
    }
    // Whatever the colour type and depth: eight bits of red, green, blue and alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected row layout");
    canvas.emplace(static_cast<int>(width), static_cast<int>(height), 1);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_read_row(png, canvas->RowInPlace(y), nullptr);
    return true;
}

std::string ReadPng(Source& in, std::optional<Canvas>& canvas) {
    PngState state{&in, {}, "the PNG cannot be decoded"};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngFail, PngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool decoded = info && DecodePng(png, info, state, canvas);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return decoded ? std::string() : std::string(state.message);
}

// --- JPEG --------------------------------------------------------------------------------------
// libjpeg too leaves by longjmp, under the same rules as libpng above.

// More scans than any encoder writes only cost time: a progressive JPEG has about ten.
constexpr int kMaxJpegScans = 256;
// What libjpeg may take for itself, most of it for the coefficients of a progressive JPEG.
constexpr long kMaxJpegMemory = 112L << 20;

struct JpegState {
    jpeg_error_mgr errors;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    Source* in;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int orientation;  // of the first Exif block, 1 without one
    bool exifSeen;
};

JpegState& StateOf(j_common_ptr info) { return *reinterpret_cast<JpegState*>(info->err); }

[[noreturn]] void JpegFailWith(j_common_ptr info, const char* message) {
    std::snprintf(StateOf(info).message, JMSG_LENGTH_MAX, "%s", message);
    std::longjmp(StateOf(info).jump, 1);
}

[[noreturn]] void JpegFail(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    JpegFailWith(info, message);
}

// Warnings of damaged data are passed over, as every viewer does, but data that ends early is refused
// rather than shown grey below where it ends: a few bytes could claim the largest picture.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)) JpegFail(info);
}

void JpegProgress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        JpegFailWith(info, "the JPEG has more scans than any encoder writes");
}

void JpegInit(j_decompress_ptr) {}
void JpegTerm(j_decompress_ptr) {}

boolean JpegFill(j_decompress_ptr info) {
    static const JOCTET kEnd[] = {0xFF, JPEG_EOI};
    const auto chunk = StateOf(reinterpret_cast<j_common_ptr>(info)).in->Take(SIZE_MAX);
    if (chunk.empty()) {
        WARNMS(info, JWRN_JPEG_EOF);
        info->src->next_input_byte = kEnd;
        info->src->bytes_in_buffer = sizeof kEnd;
    } else {
        info->src->next_input_byte = chunk.data();
        info->src->bytes_in_buffer = chunk.size();
    }
    return TRUE;
}

void JpegSkip(j_decompress_ptr info, long count) {
    for (; count > 0 && static_cast<std::size_t>(count) > info->src->bytes_in_buffer;) {
        count -= static_cast<long>(info->src->bytes_in_buffer);
        JpegFill(info);
    }
    if (count <= 0) return;
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

int JpegByte(j_decompress_ptr info) {
    if (info->src->bytes_in_buffer == 0) JpegFill(info);
    --info->src->bytes_in_buffer;
    return *info->src->next_input_byte++;
}

// The orientation tag (0x0112) of an Exif block's first image directory, 1 when it has none.
int ExifOrientation(const uint8_t* exif, std::size_t size) {
    if (size < 14 || std::memcmp(exif, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* tiff = exif + 6;
    const std::size_t length = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    auto u16 = [&](std::size_t at) -> uint32_t {
        return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    auto u32 = [&](std::size_t at) { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
    const uint64_t directory = u32(4);
    if (directory + 2 > length) return 1;
    const uint64_t entries = u16(static_cast<std::size_t>(directory));
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t entry = directory + 2 + 12 * i;
        if (entry + 12 > length) break;
        const auto at = static_cast<std::size_t>(entry);
        if (u16(at) != 0x0112 || u16(at + 2) != 3) continue;
        const int value = u16(at + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

// APP1 markers, read here instead of saved, so that no number of them costs memory.
boolean JpegApp1(j_decompress_ptr info) {
    JpegState& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    const int high = JpegByte(info);
    const int size = (high << 8 | JpegByte(info)) - 2;
    if (state.exifSeen || size < 14) {
        JpegSkip(info, size);
        return TRUE;
    }
    uint8_t exif[65536];
    for (int i = 0; i < size; ++i) exif[i] = static_cast<uint8_t>(JpegByte(info));
    state.exifSeen = std::memcmp(exif, "Exif\0\0", 6) == 0;
    if (state.exifSeen) state.orientation = ExifOrientation(exif, static_cast<std::size_t>(size));
    return TRUE;
}

// The denominator (1, 2, 4 or 8) of the largest reduction that leaves a picture of width x height
// (turned a quarter way when turned) at least kMinDecodedWidth x kMinDecodedHeight upright; libjpeg
// rounds a reduced side up, so it is never less than this reckons.
unsigned JpegReduction(unsigned width, unsigned height, bool turned) {
    const unsigned needWidth = turned ? kMinDecodedHeight : kMinDecodedWidth;
    const unsigned needHeight = turned ? kMinDecodedWidth : kMinDecodedHeight;
    unsigned denominator = 1;
    while (denominator < 8 && width / (2 * denominator) >= needWidth && height / (2 * denominator) >= needHeight)
        denominator *= 2;
    return denominator;
}

bool DecodeJpeg(jpeg_decompress_struct& info, JpegState& state, std::optional<Canvas>& canvas,
                std::vector<uint8_t>& row) {
    if (setjmp(state.jump)) return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxJpegMemory;
    info.src = &state.source;
    info.progress = &state.progress;
    jpeg_set_marker_processor(&info, JPEG_APP0 + 1, JpegApp1);
    jpeg_read_header(&info, TRUE);
    if (const std::string fault = SizeFault(info.image_width, info.image_height); !fault.empty()) {
        std::snprintf(state.message, sizeof state.message, "%s", fault.c_str());
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    info.scale_num = 1;
    info.scale_denom = JpegReduction(info.image_width, info.image_height, state.orientation >= 5);
    jpeg_start_decompress(&info);
    canvas.emplace(static_cast<int>(info.output_width), static_cast<int>(info.output_height), state.orientation);
    row.resize(std::size_t{info.output_width} * 4);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW to = state.orientation == 1 ? canvas->RowInPlace(y) : row.data();
        jpeg_read_scanlines(&info, &to, 1);
        // Photoshop writes CMYK inverted, and so do most others after it.
        for (std::size_t x = 0; cmyk && x < info.output_width; ++x) {
            uint8_t* p = to + x * 4;
            const int k = info.saw_Adobe_marker ? p[3] : 255 - p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>((info.saw_Adobe_marker ? p[c] : 255 - p[c]) * k / 255);
            p[3] = 255;
        }
        if (state.orientation != 1) canvas->PutRow(y, to);
    }
    return true;
}

// The picture's size in the file, upright, where it may differ from the canvas's.
struct FileSize {
    int width = 0;
    int height = 0;
};

std::string ReadJpeg(Source& in, std::optional<Canvas>& canvas, FileSize& size) {
    JpegState state{};
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = JpegFail;
    state.errors.emit_message = JpegMessage;
    state.source = {nullptr, 0, JpegInit, JpegFill, JpegSkip, jpeg_resync_to_restart, JpegTerm};
    state.progress.progress_monitor = JpegProgress;
    state.in = &in;
    state.orientation = 1;
    std::vector<uint8_t> row;
    const bool decoded = DecodeJpeg(info, state, canvas, row);
    const bool turned = state.orientation >= 5;
    size.width = static_cast<int>(turned ? info.image_height : info.image_width);
    size.height = static_cast<int>(turned ? info.image_width : info.image_height);
    jpeg_destroy_decompress(&info);
    return decoded ? std::string() : std::string(state.message);
}

PictureRead Decode(Source& in, uint64_t length) {
    PictureRead read;
    if (length > kMaxPictureFileBytes) {
        read.fault = PictureFault::FileTooLarge;
        read.reason = "the file is too large for a picture";
        return read;
    }
    std::optional<Canvas> canvas;
    FileSize size;
    if (in.StartsWith("\x89PNG\r\n\x1a\n")) {
        read.reason = ReadPng(in, canvas);
    } else if (in.StartsWith("\xFF\xD8\xFF")) {
        read.reason = ReadJpeg(in, canvas, size);
    } else if (in.StartsWith("BM")) {
        read.reason = ReadBmp(in, length, canvas);
    } else {
        read.reason = "unknown picture format";
    }
    if (!read.reason.empty() || !canvas) {
        if (read.reason.empty()) read.reason = "the picture cannot be decoded";
        read.fault = PictureFault::CannotDecode;
        return read;
    }
    read.image = canvas->Take();
    read.width = size.width > 0 ? size.width : read.image.width;
    read.height = size.height > 0 ? size.height : read.image.height;
    return read;
}

}  // namespace

PictureRead ReadPicture(std::span<const uint8_t> bytes) {
    Source in(bytes);
    return Decode(in, bytes.size());
}

PictureRead ReadPictureFile(const std::string& path) {
    const auto length = RegularFileLength(path);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(length ? OpenRegularFileForReading(path) : nullptr,
                                                               std::fclose);
    if (!file) {
        PictureRead read;
        read.fault = PictureFault::CannotOpen;
        switch (KindOfPath(path)) {
            case PathKind::Missing: read.reason = "no such file"; break;
            case PathKind::NotRegularFile: read.reason = "not a regular file"; break;
            case PathKind::RegularFile: read.reason = "the file cannot be opened"; break;
        }
        return read;
    }
    Source in(file.get());
    PictureRead read = Decode(in, *length);
    if (!read.ok() && std::ferror(file.get())) read.reason = "the file cannot be read";
    return read;
}

}  // namespace tarvelin
