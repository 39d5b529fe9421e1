#include "menurom/MenuList.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/Paths.h"
#include "settings/Settings.h"
#include "ui/AppState.h"
#include "ui/MainWindow.h"

namespace tarvelin {

std::string BuildMenuLine(const RomEntry& entry, int number, const Settings& settings) {
    std::string line = entry.current.title;
    if (settings.number) line = std::to_string(number) + ". " + line;
    if (settings.showsmall) line = (entry.current.size < kSmallRomLimit ? "* " : "  ") + line;
    return line;
}

std::string BuildInfoLine(const RomEntry& entry, const Settings& settings) {
    std::string line = entry.current.excluded ? "[ex] " + entry.fileName : entry.fileName;
    const std::string& status = entry.current.status;
    if (status == "Bad Dump") {
        line = "[bad] " + line;
    } else if (status == "Incompatible") {
        line = "[inc] " + line;
    } else if (status == "Unknown") {
        line = "[unk] " + line;
    } else if (status == "Over Dump") {
        line = "[ovr] " + line;
    }
    if (settings.showsize) line = "[" + std::to_string(entry.current.size / 1024) + "KB] " + line;
    return line;
}

int64_t PaddedLength(int64_t length) {
    // Stops at 2^62: no output comes near it, and the doubling must not overflow.
    constexpr int64_t kLargest = int64_t{1} << 62;
    int64_t padded = 1;
    if (length >= 1)
        while (padded <= length && padded < kLargest) padded *= 2;
    return padded;
}

std::string FormatTwoDecimals(double value) {
    // The units make every value a multiple of a power of two, so value * 100 is exact and so is the
    // halfway test.
    const auto hundredths = static_cast<long long>(std::floor(value * 100.0 + 0.5));
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return text;
}

OutputTotals ComputeOutputTotals(const AppState& state) {
    const Settings& settings = state.settings;
    OutputTotals totals;
    totals.estimate = state.emulatorImageSize + (settings.usesplash ? kSplashLength : 0);
    for (const RomEntry& entry : state.catalogue.entries) {
        if (entry.current.excluded) continue;
        totals.estimate += static_cast<int64_t>(entry.current.size) + kMenuHeaderLength;
        ++totals.included;
    }
    totals.padded = PaddedLength(totals.estimate);
    auto inUnit = [&](int64_t bytes) {
        return settings.usembyte ? static_cast<double>(bytes) / 1048576.0 : static_cast<double>(bytes) * 8.0 / 1048576.0;
    };
    totals.countText = std::to_string(totals.included);
    totals.sizeText = FormatTwoDecimals(inUnit(totals.estimate));
    if (settings.padsize) totals.sizeText += "/" + FormatTwoDecimals(inUnit(totals.padded));
    totals.unitText = settings.usembyte ? " mbyte" : " mbit";
    return totals;
}

void RefreshRomList(const AppState& state, MainWindow& window) {
    window.ClearRomList();
    const bool infoMode = window.IsInfoModeSelected();
    std::vector<std::string> lines;
    lines.reserve(state.catalogue.entries.size());
    int number = 1;
    for (const RomEntry& entry : state.catalogue.entries) {
        if (infoMode) {
            lines.push_back(BuildInfoLine(entry, state.settings));
        } else {
            lines.push_back(entry.current.excluded ? std::string() : BuildMenuLine(entry, number, state.settings));
        }
        if (!entry.current.excluded) ++number;
    }
    window.AddRomListLines(lines);
    const OutputTotals totals = ComputeOutputTotals(state);
    window.ShowOutputInfo(totals.countText, totals.sizeText, totals.unitText);
    const int selected = state.catalogue.selected;
    window.SelectRomListLine(selected >= 0 && selected < state.catalogue.count() ? selected : 0);
}

void MeasureEmulatorImage(AppState& state) {
    // Only a regular file has a length: a directory opens for reading here, and seeking to its end
    // gives a nonsense position.
    std::error_code error;
    if (!std::filesystem::is_regular_file(state.settings.kestrix, error)) return;
    std::FILE* file = OpenRegularFileForReading(state.settings.kestrix);
    if (!file) return;
    const auto length = std::filesystem::file_size(state.settings.kestrix, error);
    if (!error) {
        state.emulatorImageSize = static_cast<int64_t>(length);
    } else if (std::fseek(file, 0, SEEK_END) == 0) {
        if (const long position = std::ftell(file); position >= 0) state.emulatorImageSize = position;
    }
    std::fclose(file);
}

}  // namespace tarvelin
