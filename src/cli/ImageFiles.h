// Image files for the splash commands: pictures read through the core's picture reader, and the
// rendered screen written as a PNG with libpng.
#pragma once

#include <string>

#include "splash/Splash.h"

namespace tarvelin {

// Decodes the picture at path; false, with error set, when it cannot be read or decoded. fileWidth and
// fileHeight, when given, get the picture's size in the file, which a large JPEG's image is smaller
// than.
bool ReadImageFile(const std::string& path, RgbaImage& image, std::string& error, int* fileWidth = nullptr,
                   int* fileHeight = nullptr);

// Writes image as a PNG file through a replacing write; false, with error set, when it could not.
bool WritePngFile(const std::string& path, const RgbaImage& image, std::string& error);

}  // namespace tarvelin
