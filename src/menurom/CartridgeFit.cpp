#include "menurom/CartridgeFit.h"

#include <cstdio>

#include "settings/Settings.h"

namespace tarvelin {

int64_t CartridgeLength(const OutputTotals& totals, const Settings& settings) {
    return settings.padsize ? totals.padded : totals.estimate;
}

bool FitsCartridge(const OutputTotals& totals, const Settings& settings) {
    return totals.estimate <= kCartridgeLimit && CartridgeLength(totals, settings) <= kCartridgeLimit;
}

std::string CartridgeWarning(const OutputTotals& totals, const Settings& settings) {
    if (FitsCartridge(totals, settings)) return {};
    char text[240];
    if (totals.estimate > kCartridgeLimit) {
        std::snprintf(text, sizeof text,
                      "Too big for a GBA cartridge: the menu ROM comes to %lld bytes, over the %lld bytes (32 MiB) "
                      "that a cartridge can address. Exclude some ROMs.",
                      static_cast<long long>(totals.estimate), static_cast<long long>(kCartridgeLimit));
    } else {
        std::snprintf(text, sizeof text,
                      "Too big for a GBA cartridge: padded, the menu ROM comes to %lld bytes, over the %lld bytes "
                      "(32 MiB) that a cartridge can address. Without padding it fits.",
                      static_cast<long long>(totals.padded), static_cast<long long>(kCartridgeLimit));
    }
    return text;
}

std::string CartridgeFileWarning(int64_t length) {
    if (length <= kCartridgeLimit) return {};
    char text[200];
    std::snprintf(text, sizeof text,
                  "Too big for a GBA cartridge: the menu ROM is %lld bytes, over the %lld bytes (32 MiB) that a "
                  "cartridge can address.",
                  static_cast<long long>(length), static_cast<long long>(kCartridgeLimit));
    return text;
}

}  // namespace tarvelin
