// The ROM path scan: lists rompath, reads every ".nes" file and the first member of every ".zip"
// archive, and identifies and classifies each ROM. The entries come back in the order of the
// listing; sorting and showing them is the caller's.
//
//   ScanResult scan = ScanRomPath({settings, mappers, mainDatabase, customDatabase},
//                                 [&](int percent) { window.SetProgress(percent); });
//   if (!scan.listed) ...;
#pragma once

#include <functional>
#include <vector>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

struct Settings;
struct MapperTable;
struct MainDatabase;
struct CustomDatabase;

// What the scan classifies against.
struct ScanTables {
    const Settings& settings;
    const MapperTable& mappers;
    const MainDatabase& mainDatabase;
    const CustomDatabase& customDatabase;
};

struct ScanResult {
    bool listed = false;  // false: the ROM path could not be listed, and there are no entries
    std::vector<RomEntry> entries;

    bool operator==(const ScanResult&) const = default;
};

// Called after each collected file with the share done, 0 to 100.
using ScanProgress = std::function<void(int percent)>;

// Runs the whole scan on the calling thread; the files are read ahead on a few worker threads.
[[nodiscard]] ScanResult ScanRomPath(const ScanTables& tables, const ScanProgress& progress = {});

}  // namespace tarvelin
