/*
 * Turns a picture refusal or a splash file's length into English text for the user. Each refusal
 * reason maps to one phrase, completed where needed with the numbers or message carried in the
 * refusal, while a length is compared with kSplashBytes. Neither function keeps state, and both
 * return an empty string when there is nothing to tell.
 */
#include "app/SplashReport.h"

#include <cstdio>

#include "splash/Splash.h"

namespace tarvelin {

namespace {

// Opens all three size refusals. An empty picture gets this text alone, say "the picture is 0 x 5
// pixels"; the two limit cases append the limit that was passed.
std::string SizeText(const PictureRefusal& refusal) {
    return "the picture is " + std::to_string(refusal.width) + " x " + std::to_string(refusal.height) + " pixels";
}

}  // namespace

std::string PictureRefusalText(const PictureRefusal& refusal) {
    // Only the BMP header size, compression and bits-per-pixel cases use this number: with value 7
    // the last gives "BMP pictures of 7 bits a pixel are not taken". The other cases ignore it.
    const std::string value = std::to_string(refusal.value);
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a reason added without a text. None leaves the switch for the empty string below.
    switch (refusal.reason) {
        case PictureReason::None: break;
        case PictureReason::NoSuchFile: return "no such file";
        case PictureReason::NotRegularFile: return "not a regular file";
        case PictureReason::CannotOpen: return "the file cannot be opened";
        case PictureReason::CannotRead: return "the file cannot be read";
        case PictureReason::FileTooLarge: return "the file is too large for a picture";
        case PictureReason::UnknownFormat: return "unknown picture format";
        case PictureReason::CannotDecode: return "the picture cannot be decoded";
        case PictureReason::Library: return refusal.message;
        case PictureReason::PictureEmpty: return SizeText(refusal);
        case PictureReason::PastSide:
            return SizeText(refusal) + ", more than " + std::to_string(kMaxPictureSide) + " on a side";
        case PictureReason::PastPixels:
            return SizeText(refusal) + ", more than " + std::to_string(kMaxPicturePixels) + " in all";
        case PictureReason::PngNotStarted: return "the PNG cannot be decoded";
        case PictureReason::PngDataEndsEarly: return "the PNG data ends early";
        case PictureReason::PngRowLayout: return "unexpected row layout";
        case PictureReason::JpegTooManyScans: return "the JPEG has more scans than any encoder writes";
        case PictureReason::BmpHeaderEndsEarly: return "the BMP header ends early";
        case PictureReason::BmpHeaderSize: return "a BMP header of " + value + " bytes is not taken";
        case PictureReason::BmpRunLength: return "run-length compressed BMP pictures are not taken";
        case PictureReason::BmpCompression: return "BMP compression " + value + " is not taken";
        case PictureReason::BmpBitsPerPixel: return "BMP pictures of " + value + " bits a pixel are not taken";
        case PictureReason::BmpMasksDamaged: return "the BMP colour masks are damaged";
        case PictureReason::BmpPaletteEndsEarly: return "the BMP palette ends early";
        case PictureReason::BmpNoPalette: return "the BMP has no palette";
        case PictureReason::BmpPixelsEndEarly: return "the BMP pixel data ends early";
        case PictureReason::BmpPixelsInsideHeader: return "the BMP pixel data starts inside its header";
    }
    return {};
}

std::string SplashLengthNote(std::uintmax_t length) {
    if (length == kSplashBytes) return {};
    // The longer text has about 100 fixed characters plus three numbers of at most 20 digits each
    // for 64-bit values, so it fits; snprintf would cut a longer one short, not overrun.
    char text[200];
    if (length < kSplashBytes) {
        // A variadic call does not convert its arguments to suit the format: %ju needs a uintmax_t
        // and %zu a size_t, so changing either type means changing the format too.
        std::snprintf(text, sizeof text,
                      "The splash file is %ju bytes, not %zu: what it lacks of the screen shows black.", length,
                      kSplashBytes);
    } else {
        std::snprintf(text, sizeof text,
                      "The splash file is %ju bytes, not %zu: only its first %zu bytes are shown, but the menu ROM "
                      "takes it whole.",
                      length, kSplashBytes, kSplashBytes);
    }
    return text;
}

}  // namespace tarvelin
