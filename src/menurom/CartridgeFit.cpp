/*
 * Picks the length that decides and compares it; the estimate must fit too, with or without
 * padding.
 */
#include "menurom/CartridgeFit.h"

namespace tarvelin {

int64_t CartridgeLength(const OutputTotals& totals, bool padsize) { return padsize ? totals.padded : totals.estimate; }

bool FitsCartridge(const OutputTotals& totals, bool padsize, int64_t cartSize) {
    return totals.estimate <= cartSize && CartridgeLength(totals, padsize) <= cartSize;
}

}  // namespace tarvelin
