#include "menurom/CartridgeFit.h"

#include "settings/Settings.h"

namespace tarvelin {

int64_t CartridgeLength(const OutputTotals& totals, const Settings& settings) {
    return settings.padsize ? totals.padded : totals.estimate;
}

bool FitsCartridge(const OutputTotals& totals, const Settings& settings, int64_t cartSize) {
    return totals.estimate <= cartSize && CartridgeLength(totals, settings) <= cartSize;
}

}  // namespace tarvelin
