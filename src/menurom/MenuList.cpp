/*
 * Turns the catalogue into the list's lines and the output's totals. GoesIntoMenu decides for both
 * which entries count, so the numbering and the size sum agree. Nothing here changes the
 * catalogue.
 */
#include "menurom/MenuList.h"

#include <cmath>
#include <cstdio>

#include "common/Bytes.h"
#include "menurom/MenuRomHeader.h"
#include "settings/Settings.h"
#include "splash/Splash.h"

namespace tarvelin {

bool GoesIntoMenu(const RomEntry& entry) { return !entry.current.excluded && !entry.notInes; }

std::string BuildMenuLine(const RomEntry& entry, int number, MenuLineStyle style) {
    std::string line = entry.current.title;
    if (style.numbered) line = std::to_string(number) + ". " + line;
    // Put on last, so the mark stands before the number: "* 3. Title". Other entries get two
    // spaces, which keeps the titles aligned.
    if (style.marksSmall) line = (entry.current.size < kSmallRomLimit ? "* " : "  ") + line;
    return line;
}

// The cut comes after the prefixes, so a number or size mark uses up room of the title.
std::string HeaderMenuLine(const RomEntry& entry, int number, MenuLineStyle style) {
    return CutToTitle(BuildMenuLine(entry, number, style));
}

std::string BuildInfoLine(const RomEntry& entry, const ListDisplay& options) {
    std::string marks;
    // Two passes over the table put "[ex]" next to the file name although its row is not last:
    // "[40KB] [dup] [ex] a.nes".
    for (const MarkPlace place : {MarkPlace::BeforeMarks, MarkPlace::BeforeName})
        for (const ListMark& mark : kListMarks)
            if (mark.place == place && mark.carries(entry)) marks += "[" + std::string(mark.InfoWord()) + "] ";
    std::string line = marks + entry.fileName;
    if (options.showsize) line = "[" + std::to_string(entry.current.size / 1024) + "KB] " + line;
    return line;
}

// The smallest power of two strictly above length: 5 gives 8, and 8 gives 16. Zero or less gives
// 1.
int64_t PaddedLength(int64_t length) {
    // Stops at 2^62: no output comes near it, and the doubling must not overflow.
    constexpr int64_t kLargest = int64_t{1} << 62;
    int64_t padded = 1;
    if (length >= 1)
        while (padded <= length && padded < kLargest) padded *= 2;
    return padded;
}

// Halves round up: 0.125 becomes 13 hundredths, "0.13". The padding to two digits keeps 1.05 from
// showing as "1.5".
std::string FormatTwoDecimals(double value) {
    // The units make every value a multiple of a power of two, so value * 100 is exact and so is the
    // halfway test.
    const auto hundredths = static_cast<long long>(std::floor(value * 100.0 + 0.5));
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return text;
}

OutputTotals ComputeOutputTotals(const RomCatalogue& catalogue, const ListDisplay& options, int64_t emulatorImageSize) {
    OutputTotals totals;
    totals.estimate = emulatorImageSize + (options.usesplash ? static_cast<int64_t>(kSplashBytes) : 0);
    for (const RomEntry& entry : catalogue.entries) {
        if (!GoesIntoMenu(entry)) continue;
        // Each included ROM costs its own header besides its data.
        totals.estimate += static_cast<int64_t>(entry.current.size) + static_cast<int64_t>(kMenuRomHeaderSize);
        ++totals.included;
    }
    // Filled in even with padsize off, which only leaves it out of the text.
    totals.padded = PaddedLength(totals.estimate);
    auto inUnit = [&](int64_t bytes) {
        const auto mebibytes = static_cast<double>(bytes) / static_cast<double>(kMebibyte);
        return options.usembyte ? mebibytes : mebibytes * 8.0;
    };
    totals.countText = std::to_string(totals.included);
    totals.sizeText = FormatTwoDecimals(inUnit(totals.estimate));
    if (options.padsize) totals.sizeText += "/" + FormatTwoDecimals(inUnit(totals.padded));
    totals.unitText = options.usembyte ? " mbyte" : " mbit";
    return totals;
}

std::vector<std::string> RomListLines(const RomCatalogue& catalogue, const ListDisplay& options, ListMode mode) {
    std::vector<std::string> lines;
    lines.reserve(catalogue.entries.size());
    int number = 1;
    for (const RomEntry& entry : catalogue.entries) {
        if (mode == ListMode::Info) {
            lines.push_back(BuildInfoLine(entry, options));
        } else {
            // An entry left out of the menu gives an empty line and uses up no number, so line i
            // always belongs to entry i.
            lines.push_back(GoesIntoMenu(entry) ? HeaderMenuLine(entry, number, options.lines) : std::string());
        }
        if (GoesIntoMenu(entry)) ++number;
    }
    return lines;
}

}  // namespace tarvelin
