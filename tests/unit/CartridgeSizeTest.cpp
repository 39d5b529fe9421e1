// The cartridge limit: a menu ROM that a GBA cannot address in full is reported, at the exact edge.
#include "menurom/CartridgeFit.h"

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "settings/Settings.h"

namespace tarvelin {
namespace {

// Checks the 32 MiB limit with totals set by hand around the edge, with totals computed from a
// catalogue, and through the exact warning texts. FitsCartridge and CartridgeWarning get the same
// totals and settings and must agree: an empty warning means that the menu ROM fits. The limit
// itself is allowed, so 33554432 bytes pass and 33554433 do not.
TEST(CartridgeSize, LimitEdge) {
    struct Case {
        const char* name;
        int64_t estimate;
        bool padsize;
        bool fits;
    };
    const Case cases[] = {
        {"empty", 0, false, true},
        {"exactly 32 MiB", 33554432, false, true},
        {"one byte more", 33554433, false, false},
        {"padded to exactly 32 MiB", 33554431, true, true},
        {"32 MiB pads to 64 MiB", 33554432, true, false},
        {"one byte more, padded", 33554433, true, false},
    };
    for (const Case& c : cases) {
        OutputTotals totals;
        totals.estimate = c.estimate;
        // Set even when padsize is off: 33554432 must then fit although its padded length is
        // 67108864, so the setting decides which total counts.
        totals.padded = PaddedLength(c.estimate);
        Settings settings;
        settings.padsize = c.padsize;
        EXPECT_EQ(FitsCartridge(totals, settings), c.fits) << c.name;
        EXPECT_EQ(CartridgeWarning(totals, settings).empty(), c.fits) << c.name;
    }
}

TEST(CartridgeSize, TotalsOfTheCatalogueDecide) {
    // The emulator image, the splash and one ROM with its header add up to exactly 32 MiB.
    AppState state;
    state.settings.usesplash = 1;
    RomEntry rom;
    rom.current.size = 40976;
    state.catalogue.entries = {rom, rom};
    state.catalogue.entries[1].current.excluded = 1;  // excluded ROMs do not count
    // The ROM and its header take 41024 bytes, which leaves 33436608 for the emulator image. The
    // sum fits only unpadded, since exactly 32 MiB pads to 64 MiB.
    state.emulatorImageSize = 33554432 - 76800 - (40976 + 48);
    EXPECT_TRUE(
        FitsCartridge(ComputeOutputTotals(state.catalogue, state.settings, state.emulatorImageSize), state.settings));
    state.emulatorImageSize += 1;
    EXPECT_FALSE(
        FitsCartridge(ComputeOutputTotals(state.catalogue, state.settings, state.emulatorImageSize), state.settings));
    // Back to the exact edge, so that the second ROM's 41024 bytes alone cause the overflow.
    state.emulatorImageSize -= 1;
    state.catalogue.entries[1].current.excluded = 0;
    EXPECT_FALSE(
        FitsCartridge(ComputeOutputTotals(state.catalogue, state.settings, state.emulatorImageSize), state.settings));
}

TEST(CartridgeSize, WarningTexts) {
    Settings padded;
    padded.padsize = 1;
    OutputTotals over;
    over.estimate = 40000000;
    over.padded = PaddedLength(over.estimate);
    // The estimate is over by itself, so the text gives 40000000 and not the padded length, though
    // padsize is on.
    EXPECT_EQ(CartridgeWarning(over, padded),
              "Too big for a GBA cartridge: the menu ROM comes to 40000000 bytes, over the 33554432 bytes (32 MiB) "
              "that a cartridge can address. Exclude some ROMs.");
    OutputTotals edge;
    edge.estimate = 33554432;
    edge.padded = PaddedLength(edge.estimate);
    // Here only the padding passes the limit, so the text gives the padded length.
    EXPECT_EQ(CartridgeWarning(edge, padded),
              "Too big for a GBA cartridge: padded, the menu ROM comes to 67108864 bytes, over the 33554432 bytes "
              "(32 MiB) that a cartridge can address. Without padding it fits.");
    EXPECT_EQ(CartridgeFileWarning(33554432), "");
    EXPECT_EQ(CartridgeFileWarning(33554433),
              "Too big for a GBA cartridge: the menu ROM is 33554433 bytes, over the 33554432 bytes (32 MiB) that a "
              "cartridge can address.");
}

}  // namespace
}  // namespace tarvelin
