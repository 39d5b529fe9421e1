// What the picture readers share inside the splash layer: the input taken a chunk at a time, the
// canvas that a decoder fills upright, the size rule, and the BMP reader, which lives in a file of its
// own. Nothing here is for the layers above: they read pictures through splash/PictureFile.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "splash/PictureFile.h"

namespace tarvelin::picture {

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

// Why a picture of that size is not taken; reason None when it is.
PictureRefusal SizeFault(int64_t width, int64_t height);

inline PictureRefusal Refused(PictureReason reason, uint64_t value = 0) { return {reason, 0, 0, value, {}}; }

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

// A BMP file of length bytes: the canvas filled, or why not.
PictureRefusal ReadBmp(Source& in, uint64_t length, std::optional<Canvas>& canvas);

}  // namespace tarvelin::picture
