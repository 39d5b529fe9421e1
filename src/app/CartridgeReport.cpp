/*
 * Words the warning for a menu ROM larger than its cartridge, from estimated totals or from a
 * file's length. Both public functions return an empty string when the size fits and otherwise
 * take the cartridge's wording from WordsFor, so both name it alike. FitsCartridge judges the
 * totals, while a file's length is compared directly.
 */
#include "app/CartridgeReport.h"

#include <cstdio>

namespace tarvelin {

namespace {

// "a GBA cartridge ... (32 MiB) that a cartridge can address" for the whole address space, "an 8 MiB
// cartridge ... (8 MiB) that the cartridge holds" for a smaller one.
struct CartWords {
    std::string which;
    std::string limit;
};

CartWords WordsFor(int64_t cartSize) {
    const int64_t count = cartSize / kMebibyte;
    const std::string mib = std::to_string(count) + " MiB";
    if (cartSize >= kCartridgeLimit) return {"a GBA cartridge", "(" + mib + ") that a cartridge can address"};
    // Sizes from kCartridgeLimit up have returned already, so with a limit of 32 MiB no count such
    // as 80 needs "an" here.
    const bool an = count == 8 || count == 11 || count == 18;  // "an eight", "an eleven", "an eighteen"
    return {std::string(an ? "an " : "a ") + mib + " cartridge", "(" + mib + ") that the cartridge holds"};
}

}  // namespace

std::string CartridgeWarning(const OutputTotals& totals, bool padsize, int64_t cartSize) {
    if (FitsCartridge(totals, padsize, cartSize)) return {};
    const CartWords words = WordsFor(cartSize);
    char text[300];
    // The estimate leaves padding out. When it alone is over, ROMs have to go; otherwise only the
    // padded size is too large, which is what lets the other text promise that it fits without
    // padding.
    if (totals.estimate > cartSize) {
        std::snprintf(text, sizeof text,
                      "Too big for %s: the menu ROM comes to %lld bytes, over the %lld bytes %s. Exclude some ROMs.",
                      words.which.c_str(), static_cast<long long>(totals.estimate), static_cast<long long>(cartSize),
                      words.limit.c_str());
    } else {
        std::snprintf(text, sizeof text,
                      "Too big for %s: padded, the menu ROM comes to %lld bytes, over the %lld bytes %s. Without "
                      "padding it fits.",
                      words.which.c_str(), static_cast<long long>(totals.padded), static_cast<long long>(cartSize),
                      words.limit.c_str());
    }
    return text;
}

std::string CartridgeFileWarning(int64_t length, int64_t cartSize) {
    if (length <= cartSize) return {};
    const CartWords words = WordsFor(cartSize);
    char text[240];
    std::snprintf(text, sizeof text, "Too big for %s: the menu ROM is %lld bytes, over the %lld bytes %s.",
                  words.which.c_str(), static_cast<long long>(length), static_cast<long long>(cartSize),
                  words.limit.c_str());
    return text;
}

}  // namespace tarvelin
