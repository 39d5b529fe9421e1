// The menu line of each ROM, the two views of the ROM list ("Info" and "Menu"), the output totals
// and the measured length of the emulator image that they count.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

class MainWindow;
struct AppState;
struct Settings;

inline constexpr uint32_t kSmallRomLimit = 192000;  // below it a ROM fits a multiboot image
inline constexpr int64_t kSplashLength = 76800;      // one 240 x 160 screen of 2-byte pixels
inline constexpr int64_t kMenuHeaderLength = 48;

// The menu line of an entry that is the number-th included one: "* " or two blanks (showsmall), then
// "N. " (number), then the title. Not cut here; the header keeps its first 31 characters.
std::string BuildMenuLine(const RomEntry& entry, int number, const Settings& settings);

// The Info view's line: size mark, status mark, exclusion mark, file name.
std::string BuildInfoLine(const RomEntry& entry, const Settings& settings);

struct OutputTotals {
    int included = 0;
    int64_t estimate = 0;  // emulator image + splash + (size + 48) for each included ROM
    int64_t padded = 1;    // the smallest power of two strictly greater than the estimate
    std::string countText;
    std::string sizeText;  // "%.2f", or "%.2f/%.2f" with padding, an exact half rounded up
    std::string unitText;  // " mbit" or " mbyte"
};

OutputTotals ComputeOutputTotals(const AppState& state);

// The smallest power of two strictly greater than length (1 for lengths below 1), at most 2^62.
int64_t PaddedLength(int64_t length);

// A value with two decimals, an exact half rounded up (0.125 gives "0.13").
std::string FormatTwoDecimals(double value);

// Rebuilds the ROM list in the chosen view and the totals, then restores the selection.
void RefreshRomList(const AppState& state, MainWindow& window);

// Sets emulatorImageSize to the emulator image's length; unchanged when it cannot be opened.
void MeasureEmulatorImage(AppState& state);

}  // namespace tarvelin
