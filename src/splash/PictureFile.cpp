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
#include "splash/PictureDecoding.h"

namespace tarvelin {

namespace picture {

PictureRefusal SizeFault(int64_t width, int64_t height) {
    PictureRefusal fault{PictureReason::None, width, height, 0, {}};
    if (width <= 0 || height <= 0)
        fault.reason = PictureReason::PictureEmpty;
    else if (width > kMaxPictureSide || height > kMaxPictureSide)
        fault.reason = PictureReason::PastSide;
    else if (width * height > kMaxPicturePixels)
        fault.reason = PictureReason::PastPixels;
    return fault.reason == PictureReason::None ? PictureRefusal{} : fault;
}

}  // namespace picture

namespace {

using picture::Canvas;
using picture::ReadBmp;
using picture::Refused;
using picture::SizeFault;
using picture::Source;

// --- PNG ---------------------------------------------------------------------------------------
// libpng leaves a failed read by longjmp: the functions it may leave hold nothing with a destructor,
// and what outlives the jump is kept by the caller.

struct PngState {
    Source* in;
    std::jmp_buf jump;
    PictureRefusal fault;  // ours, set before a png_error of ours
    char message[160];     // libpng's, for the others
};

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    if (state->fault.reason == PictureReason::None) {
        state->fault.reason = PictureReason::Library;
        std::snprintf(state->message, sizeof state->message, "%s", message);
    }
    std::longjmp(state->jump, 1);
}

// Fails the read for a reason of ours.
[[noreturn]] void PngFailFor(png_structp png, PictureReason reason) {
    static_cast<PngState*>(png_get_error_ptr(png))->fault.reason = reason;
    png_error(png, "");
}

void PngWarn(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep to, std::size_t size) {
    if (!static_cast<PngState*>(png_get_io_ptr(png))->in->Read(to, size))
        PngFailFor(png, PictureReason::PngDataEndsEarly);
}

bool DecodePng(png_structp png, png_infop info, PngState& state, std::optional<Canvas>& canvas) {
    if (setjmp(state.jump)) return false;
    png_set_read_fn(png, &state, PngRead);
    // No chunk but the image's own is wanted: compressed text alone could inflate to gigabytes.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, 8 << 20);
    png_read_info(png, info);
    const int64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (PictureRefusal fault = SizeFault(width, height); fault.reason != PictureReason::None) {
        state.fault = std::move(fault);
        return false;
    }
    // Whatever the colour type and depth: eight bits of red, green, blue and alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
        PngFailFor(png, PictureReason::PngRowLayout);
    canvas.emplace(static_cast<int>(width), static_cast<int>(height), 1);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_read_row(png, canvas->RowInPlace(y), nullptr);
    return true;
}

PictureRefusal ReadPng(Source& in, std::optional<Canvas>& canvas) {
    PngState state{&in, {}, {}, ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngFail, PngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool decoded = info && DecodePng(png, info, state, canvas);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (decoded) return {};
    if (state.fault.reason == PictureReason::None) state.fault.reason = PictureReason::PngNotStarted;
    if (state.fault.reason == PictureReason::Library) state.fault.message = state.message;
    return state.fault;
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
    PictureRefusal fault;           // ours, or Library with the message below
    char message[JMSG_LENGTH_MAX];  // libjpeg's
    int orientation;                // of the first Exif block, 1 without one
    bool exifSeen;
};

JpegState& StateOf(j_common_ptr info) { return *reinterpret_cast<JpegState*>(info->err); }

[[noreturn]] void JpegFailFor(j_common_ptr info, PictureReason reason) {
    StateOf(info).fault.reason = reason;
    std::longjmp(StateOf(info).jump, 1);
}

[[noreturn]] void JpegFail(j_common_ptr info) {
    info->err->format_message(info, StateOf(info).message);
    JpegFailFor(info, PictureReason::Library);
}

// Warnings of damaged data are passed over, as every viewer does, but data that ends early is refused
// rather than shown grey below where it ends: a few bytes could claim the largest picture.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)) JpegFail(info);
}

void JpegProgress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        JpegFailFor(info, PictureReason::JpegTooManyScans);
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
    if (PictureRefusal fault = SizeFault(info.image_width, info.image_height); fault.reason != PictureReason::None) {
        state.fault = std::move(fault);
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

PictureRefusal ReadJpeg(Source& in, std::optional<Canvas>& canvas, FileSize& size) {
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
    if (decoded) return {};
    if (state.fault.reason == PictureReason::Library) state.fault.message = state.message;
    return state.fault;
}

PictureRead Decode(Source& in, uint64_t length) {
    PictureRead read;
    if (length > kMaxPictureFileBytes) {
        read.fault = PictureFault::FileTooLarge;
        read.refusal = Refused(PictureReason::FileTooLarge);
        return read;
    }
    std::optional<Canvas> canvas;
    FileSize size;
    if (in.StartsWith("\x89PNG\r\n\x1a\n")) {
        read.refusal = ReadPng(in, canvas);
    } else if (in.StartsWith("\xFF\xD8\xFF")) {
        read.refusal = ReadJpeg(in, canvas, size);
    } else if (in.StartsWith("BM")) {
        read.refusal = ReadBmp(in, length, canvas);
    } else {
        read.refusal = Refused(PictureReason::UnknownFormat);
    }
    if (read.refusal.reason != PictureReason::None || !canvas) {
        if (read.refusal.reason == PictureReason::None) read.refusal = Refused(PictureReason::CannotDecode);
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
            case PathKind::Missing: read.refusal = Refused(PictureReason::NoSuchFile); break;
            case PathKind::NotRegularFile: read.refusal = Refused(PictureReason::NotRegularFile); break;
            case PathKind::RegularFile: read.refusal = Refused(PictureReason::CannotOpen); break;
        }
        return read;
    }
    Source in(file.get());
    PictureRead read = Decode(in, *length);
    if (!read.ok() && std::ferror(file.get())) read.refusal = Refused(PictureReason::CannotRead);
    return read;
}

}  // namespace tarvelin
