// The cartridge size: a menu ROM that the cartridge cannot hold is reported, at the exact edge, and the
// sizes that the command line and tarvelw.win take.
#include "app/CartridgeReport.h"
#include "menurom/CartridgeFit.h"

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "settings/Settings.h"

namespace tarvelin {
namespace {

// Each row sets a ROM length against a cartridge size, with padding on or off. Padding goes to the
// next power of two above the length, so 33554431 becomes 33554432 and still fits, while 33554432,
// already a power of two, becomes 67108864 and does not.
TEST(CartridgeSize, LimitEdge) {
    struct Case {
        const char* name;
        int64_t estimate;
        bool padsize;
        bool fits;
        // This has to stay the last member: rows that leave it out then get the full limit, and
        // only the rows about smaller cartridges name a size of their own.
        int64_t cartSize = kCartridgeLimit;
    };
    const Case cases[] = {
        {"empty", 0, false, true},
        {"exactly 32 MiB", 33554432, false, true},
        {"one byte more", 33554433, false, false},
        {"padded to exactly 32 MiB", 33554431, true, true},
        {"32 MiB pads to 64 MiB", 33554432, true, false},
        {"one byte more, padded", 33554433, true, false},
        {"exactly 8 MiB of 8", 8388608, false, true, 8388608},
        {"one byte over 8 MiB", 8388609, false, false, 8388608},
        {"8 MiB pads to 16 MiB", 8388608, true, false, 8388608},
        {"padded to exactly 8 MiB", 8388607, true, true, 8388608},
        {"16 MiB does not fit 1 MiB", 16777216, false, false, 1048576},
    };
    for (const Case& c : cases) {
        OutputTotals totals;
        totals.estimate = c.estimate;
        // The padded length is filled in for rows without padding too, so those rows also show
        // that it is ignored while padsize is off. With 33554432 and no padding, the padded
        // 67108864 must not count.
        totals.padded = PaddedLength(c.estimate);
        Settings settings;
        settings.padsize = c.padsize;
        EXPECT_EQ(FitsCartridge(totals, settings.padsize != 0, c.cartSize), c.fits) << c.name;
        // The yes-or-no answer and the warning text must agree: the text is empty exactly when the
        // ROM fits.
        EXPECT_EQ(CartridgeWarning(totals, settings.padsize != 0, c.cartSize).empty(), c.fits) << c.name;
    }
}

TEST(CartridgeSize, TotalsOfTheCatalogueDecide) {
    // The emulator image, the splash and one ROM with its header add up to exactly 32 MiB.
    AppState state;
    state.settings.usesplash = 1;
    RomEntry rom;
    rom.current.size = 40976;
    // Both entries are the same 40976-byte ROM, so the excluded flag of the second is all that
    // decides whether the total holds one of them or two.
    state.catalogue.entries = {rom, rom};
    state.catalogue.entries[1].current.excluded = 1;  // excluded ROMs do not count
    // This leaves 33436608 bytes for the emulator image: 76800 for the splash and 41024 for the
    // ROM with its 48-byte header bring the sum to the limit exactly.
    state.emulatorImageSize = 33554432 - 76800 - (40976 + 48);
    EXPECT_TRUE(
        FitsCartridge(ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize),
                      state.settings.padsize != 0, kCartridgeLimit));
    state.emulatorImageSize += 1;
    EXPECT_FALSE(
        FitsCartridge(ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize),
                      state.settings.padsize != 0, kCartridgeLimit));
    state.emulatorImageSize -= 1;
    // The image is back at the exact fit, so counting the second ROM as well adds 41024 bytes and
    // must tip the total over.
    state.catalogue.entries[1].current.excluded = 0;
    EXPECT_FALSE(
        FitsCartridge(ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize),
                      state.settings.padsize != 0, kCartridgeLimit));
}

TEST(CartridgeSize, WarningTexts) {
    Settings padded;
    padded.padsize = 1;
    OutputTotals over;
    // This length is over the limit even before padding, so the text gives the plain 40000000
    // bytes although padsize is on, and advises excluding ROMs. The edge case below fails only
    // through padding, so its text gives the padded length and says that leaving padding out
    // helps.
    over.estimate = 40000000;
    over.padded = PaddedLength(over.estimate);
    EXPECT_EQ(CartridgeWarning(over, padded.padsize != 0, kCartridgeLimit),
              "Too big for a GBA cartridge: the menu ROM comes to 40000000 bytes, over the 33554432 bytes (32 MiB) "
              "that a cartridge can address. Exclude some ROMs.");
    OutputTotals edge;
    edge.estimate = 33554432;
    edge.padded = PaddedLength(edge.estimate);
    EXPECT_EQ(CartridgeWarning(edge, padded.padsize != 0, kCartridgeLimit),
              "Too big for a GBA cartridge: padded, the menu ROM comes to 67108864 bytes, over the 33554432 bytes "
              "(32 MiB) that a cartridge can address. Without padding it fits.");
    // This warning takes the length of a finished file, so no padding comes into it.
    EXPECT_EQ(CartridgeFileWarning(33554432, kCartridgeLimit), "");
    EXPECT_EQ(CartridgeFileWarning(33554433, kCartridgeLimit),
              "Too big for a GBA cartridge: the menu ROM is 33554433 bytes, over the 33554432 bytes (32 MiB) that a "
              "cartridge can address.");
    // A smaller cartridge is named by its size.
    EXPECT_EQ(CartridgeWarning(over, padded.padsize != 0, 8388608),
              "Too big for an 8 MiB cartridge: the menu ROM comes to 40000000 bytes, over the 8388608 bytes (8 MiB) "
              "that the cartridge holds. Exclude some ROMs.");
    EXPECT_EQ(CartridgeFileWarning(4194305, 4194304),
              "Too big for a 4 MiB cartridge: the menu ROM is 4194305 bytes, over the 4194304 bytes (4 MiB) that the "
              "cartridge holds.");
}

TEST(CartridgeSize, SizeTexts) {
    struct Case {
        const char* text;
        std::optional<int64_t> size;
    };
    // The number counts MiB with or without a suffix, and from 1 to 32 is taken: 8 gives 8 *
    // 1048576 = 8388608. Zero, 33, other units, inner blanks, signs, fractions and a number too
    // long for 64 bits all give nullopt, not a nearby size.
    const Case cases[] = {
        {"8M", 8388608},       {"8m", 8388608},       {"8MiB", 8388608},      {"8MB", 8388608},
        {"8", 8388608},        {"1M", 1048576},       {"32M", 33554432},      {"0M", std::nullopt},
        {"33M", std::nullopt}, {"", std::nullopt},    {"M", std::nullopt},    {"8K", std::nullopt},
        {"8 M", std::nullopt}, {"-8M", std::nullopt}, {"1.5M", std::nullopt}, {"99999999999999999999M", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCartSize(c.text), c.size) << c.text;
    // Each size on offer must survive being written as text and read back, or a saved choice would
    // come back as another size.
    for (int64_t size : kCartSizeChoices) EXPECT_EQ(ParseCartSize(CartSizeText(size)), size);
    EXPECT_EQ(CartSizeText(16777216), "16M");
}

}  // namespace
}  // namespace tarvelin
