// What the window and the command line tell of splash files and the pictures they are made from: why
// a picture is not taken (a few lower-case words, or the decoding library's own message), and how a
// splash file's length differs from the screen's.
#pragma once

#include <string>

#include <cstdint>

#include "splash/PictureFile.h"

namespace tarvelin {

// "no such file", "the picture is 8193 x 1 pixels, more than 8192 on a side", ...
std::string PictureRefusalText(const PictureRefusal& refusal);

// Empty for a splash of the right length, else a line telling how its length differs.
std::string SplashLengthNote(std::uintmax_t length);

}  // namespace tarvelin
