#include "cli/ImageFiles.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "common/FileProbe.h"
#include "common/ReplacingFile.h"

namespace tarvelin {

namespace {

// Larger files are no pictures that a splash comes from; stb takes its length as an int.
constexpr std::uintmax_t kMaxImageFile = 256u << 20;

void AppendBytes(void* context, void* data, int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), begin, begin + length);
}

}  // namespace

bool ReadImageFile(const std::string& path, RgbaImage& image, std::string& error) {
    const auto length = RegularFileLength(path);
    if (!length) {
        error = "cannot read " + path + ": no such file";
        return false;
    }
    const auto text = ReadWholeFile(path, kMaxImageFile);
    if (!text) {
        error = "cannot read " + path + (*length > kMaxImageFile ? ": the file is too large for a picture" : "");
        return false;
    }
    const std::vector<unsigned char> bytes(text->begin(), text->end());
    int width = 0, height = 0, channels = 0;
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = path + " is not a PNG, BMP or JPEG picture that can be read (" + (reason ? reason : "unknown") + ")";
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return true;
}

bool WritePngFile(const std::string& path, const RgbaImage& image, std::string& error) {
    if (!image.IsValid()) {
        error = "there is no picture to write";
        return false;
    }
    std::vector<unsigned char> png;
    if (!stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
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
