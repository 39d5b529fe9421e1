// Where the scan cache lives and how the jobs use it: one file per ROM folder in the user's cache
// directory, read before a scan and written after it when anything changed. A cache that cannot be
// read is an empty one, and one that cannot be written (a read-only home) is left alone: the scan
// is the same either way, only slower.
#pragma once

#include <string>

#include "catalogue/PathScan.h"

namespace tarvelin {

// $XDG_CACHE_HOME/tarvelin/ (an absolute XDG_CACHE_HOME only), else ~/.cache/tarvelin/, with its
// separator; empty when neither can be worked out. Nothing is created.
std::string UserCacheDirectory();

// The cache file of the ROM folder rompath in cacheDir; the folder counts by its absolute path.
std::string ScanCacheFileFor(const std::string& cacheDir, const std::string& rompath);

// True when path is, or would be once written, a scan cache file of cacheDir (of any ROM folder): a
// menu ROM written there would be taken for a damaged cache and removed. False when cacheDir is empty.
bool IsScanCacheFile(const std::string& path, const std::string& cacheDir);

// ScanRomPath with the cache of cacheDir, which is written back when it changed; without a cache
// when cacheDir is empty or a symbolic link. A stopped scan leaves the cache as it was. Reading anew,
// every file is read and what was found replaces what the cache held, so that a cache proved wrong
// can be mended by one such scan.
[[nodiscard]] ScanResult ScanRomPathCached(const ScanTables& tables, const ScanProgress& progress,
                                           const std::string& cacheDir, const std::atomic_bool* halted = nullptr,
                                           bool readAnew = false);

// Drops what the cache of cacheDir holds of the ROM folder rompath's file name (relative to it), so
// that the next scan reads the file again: for a finding that a build proved wrong. Failure is no
// error: the cache then stays as it was.
void ForgetScanFinding(const std::string& cacheDir, const std::string& rompath, const std::string& name);

struct CacheClearResult {
    int removed = 0;
    int failed = 0;  // cache files that could not be removed
};

// Removes every scan cache file of cacheDir, and nothing else that is there; nothing when cacheDir
// is a symbolic link.
CacheClearResult ClearScanCaches(const std::string& cacheDir);

}  // namespace tarvelin
