// Why a picture that a splash was to be made from is not taken, as the window and the command line
// show it: a few lower-case words, or the decoding library's own message.
#pragma once

#include <string>

#include "splash/PictureFile.h"

namespace tarvelin {

// "no such file", "the picture is 8193 x 1 pixels, more than 8192 on a side", ...
std::string PictureRefusalText(const PictureRefusal& refusal);

}  // namespace tarvelin
