// The BMP reader: the file header and info header, the channel masks, the palette, then the rows.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Bytes.h"
#include "splash/PictureDecoding.h"

namespace tarvelin::picture {

namespace {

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

PictureRefusal ReadBmpHeader(Source& in, BmpHeader& bmp) {
    uint8_t* header = bmp.bytes;
    if (!in.Read(header, 18)) return Refused(PictureReason::BmpHeaderEndsEarly);
    const uint32_t infoSize = bmp.infoSize = ReadLe32(header + 14);
    const uint32_t taken[] = {12, 40, 52, 56, 64, 108, 124};
    if (std::find(std::begin(taken), std::end(taken), infoSize) == std::end(taken))
        return Refused(PictureReason::BmpHeaderSize, infoSize);
    if (!in.Read(header + 18, infoSize - 4)) return Refused(PictureReason::BmpHeaderEndsEarly);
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
    if (PictureRefusal fault = SizeFault(bmp.width, bmp.height); fault.reason != PictureReason::None) return fault;

    // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS; OS/2's 64-byte header means another thing by 3.
    const uint32_t compression = bmp.compression, bpp = bmp.bpp;
    bmp.masked = (compression == 3 || compression == 6) && infoSize != 64;
    if (compression == 1 || compression == 2) return Refused(PictureReason::BmpRunLength);
    if (compression != 0 && !bmp.masked) return Refused(PictureReason::BmpCompression, compression);
    bmp.paletted = bpp == 1 || bpp == 4 || bpp == 8;
    if (!(bmp.paletted || bpp == 16 || bpp == 24 || bpp == 32) || (bmp.masked && bpp != 16 && bpp != 32))
        return Refused(PictureReason::BmpBitsPerPixel, bpp);
    bmp.at = 14 + infoSize;
    return {};
}

// Where the bits of each channel of a 16- or 32-bit pixel lie: the masks, or the defaults.
struct BmpChannels {
    Channel red, green, blue, alpha;
    bool alphaIfAny = false;  // a 32-bit BI_RGB fourth byte that is alpha unless it is 0 everywhere
};

PictureRefusal ReadBmpChannels(Source& in, BmpHeader& bmp, BmpChannels& channels) {
    if (bmp.masked) {
        uint8_t masks[16] = {};
        if (bmp.infoSize >= 52) {
            std::memcpy(masks, bmp.Info() + 40, bmp.infoSize >= 56 ? 16 : 12);
        } else {
            const std::size_t count = bmp.compression == 6 ? 16 : 12;
            if (!in.Read(masks, count)) return Refused(PictureReason::BmpHeaderEndsEarly);
            bmp.at += count;
        }
        const uint32_t most = bmp.bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i)
            if (ReadLe32(masks + 4 * i) > most) return Refused(PictureReason::BmpMasksDamaged);
        if (!channels.red.Set(ReadLe32(masks)) || !channels.green.Set(ReadLe32(masks + 4)) ||
            !channels.blue.Set(ReadLe32(masks + 8)) || !channels.alpha.Set(ReadLe32(masks + 12)))
            return Refused(PictureReason::BmpMasksDamaged);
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

PictureRefusal ReadBmpPalette(Source& in, BmpHeader& bmp, BmpPalette& palette) {
    if (!bmp.paletted) return {};
    const uint32_t entry = bmp.infoSize == 12 ? 3 : 4;
    uint32_t paletteSize = bmp.colours == 0 || bmp.colours > (1u << bmp.bpp) ? 1u << bmp.bpp : bmp.colours;
    // Some writers leave out entries they do not use: the pixel data starts where it says.
    if (bmp.offset >= bmp.at)
        paletteSize = static_cast<uint32_t>(std::min<uint64_t>(paletteSize, (bmp.offset - bmp.at) / entry));
    for (uint32_t i = 0; i < paletteSize; ++i)
        if (!in.Read(palette[i], entry)) return Refused(PictureReason::BmpPaletteEndsEarly);
    bmp.at += uint64_t{paletteSize} * entry;
    if (paletteSize == 0) return Refused(PictureReason::BmpNoPalette);
    return {};
}

PictureRefusal ReadBmpRows(Source& in, uint64_t length, const BmpHeader& bmp, const BmpChannels& channels,
                           const BmpPalette& palette, std::optional<Canvas>& canvas) {
    const int64_t width = bmp.width, height = bmp.height;
    const uint32_t bpp = bmp.bpp;
    // Rows are padded to four bytes; the last one's padding may be left out.
    const uint64_t rowBits = static_cast<uint64_t>(width) * bpp;
    const uint64_t stride = (rowBits + 31) / 32 * 4, used = (rowBits + 7) / 8;
    if (length < bmp.offset || length - bmp.offset < stride * static_cast<uint64_t>(height - 1) + used)
        return Refused(PictureReason::BmpPixelsEndEarly);

    canvas.emplace(static_cast<int>(width), static_cast<int>(height), 1);
    std::vector<uint8_t> row(static_cast<std::size_t>(stride)), rgba(static_cast<std::size_t>(width) * 4);
    bool anyAlpha = false;
    for (int64_t i = 0; i < height; ++i) {
        const std::size_t want = static_cast<std::size_t>(i + 1 < height ? stride : used);
        if (!in.Read(row.data(), want)) return Refused(PictureReason::BmpPixelsEndEarly);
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

}  // namespace

PictureRefusal ReadBmp(Source& in, uint64_t length, std::optional<Canvas>& canvas) {
    BmpHeader bmp;
    BmpChannels channels;
    BmpPalette palette = {};
    if (PictureRefusal fault = ReadBmpHeader(in, bmp); fault.reason != PictureReason::None) return fault;
    if (PictureRefusal fault = ReadBmpChannels(in, bmp, channels); fault.reason != PictureReason::None) return fault;
    if (PictureRefusal fault = ReadBmpPalette(in, bmp, palette); fault.reason != PictureReason::None) return fault;
    if (bmp.offset < bmp.at) return Refused(PictureReason::BmpPixelsInsideHeader);
    if (!in.Skip(bmp.offset - bmp.at)) return Refused(PictureReason::BmpPixelsEndEarly);
    return ReadBmpRows(in, length, bmp, channels, palette, canvas);
}

}  // namespace tarvelin::picture
