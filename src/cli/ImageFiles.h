// Image files for the splash commands: PNG, BMP and JPEG decoded to RGBA pixels, and PNG written, with
// stb_image where the command line has no Qt.
#pragma once

#include <string>

#include "splash/Splash.h"

namespace tarvelin {

// Decodes the picture at path; false, with error set, when it cannot be read or decoded.
bool ReadImageFile(const std::string& path, RgbaImage& image, std::string& error);

// Writes image as a PNG file through a replacing write; false, with error set, when it could not.
bool WritePngFile(const std::string& path, const RgbaImage& image, std::string& error);

}  // namespace tarvelin
