#include "app/ScanCacheFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "catalogue/ScanCache.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "settings/Settings.h"

namespace tarvelin {

namespace fs = std::filesystem;

std::string UserCacheDirectory() {
#ifdef _WIN32
    // The machine's own application data: a cache does not roam with the user.
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local)
        return WithTrailingSeparator(local) + "Tarvelin\\cache\\";
    return {};
#endif
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = PathOf(home) / ".cache";
    } else {
        return {};
    }
    return WithTrailingSeparator(TextOf(base / "tarvelin"));
}

namespace {

// The ROM folder as the cache knows it: absolute, with its separator.
std::string CacheFolderOf(const std::string& rompath) {
    std::error_code error;
    const fs::path absolute = fs::absolute(PathOf(rompath), error);
    return error ? rompath : WithTrailingSeparator(TextOf(absolute.lexically_normal()));
}

}  // namespace

bool IsScanCacheFile(const std::string& path, const std::string& cacheDir) {
    if (cacheDir.empty()) return false;
    const fs::path file = PathOf(path);
    return IsScanCacheFileName(TextOf(file.filename())) &&
           IsSameFile(WithTrailingSeparator(TextOf(file.parent_path())), cacheDir);
}

std::string ScanCacheFileFor(const std::string& cacheDir, const std::string& rompath) {
    return ScanCacheFile(cacheDir, CacheFolderOf(rompath));
}

namespace {

// A cache folder that is a symbolic link could lead the files written there anywhere, into another
// user's home among them: such a folder is not used.
bool UsableCacheDir(const std::string& cacheDir) {
    if (cacheDir.empty()) return false;
    std::string folder = cacheDir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code error;
    return !fs::is_symlink(fs::symlink_status(PathOf(folder), error));
}

}  // namespace

ScanResult ScanRomPathCached(const ScanTables& tables, const ScanProgress& progress, const std::string& cacheDir,
                             const std::atomic_bool* halted, bool readAnew) {
    if (!UsableCacheDir(cacheDir)) return ScanRomPath(tables, progress, nullptr, halted);
    const std::string file = ScanCacheFileFor(cacheDir, tables.romFolder);
    ScanCache cache = ScanCache::Load(file, CacheFolderOf(tables.romFolder));
    if (readAnew) cache.ReadAllAnew();
    ScanResult scan = ScanRomPath(tables, progress, &cache, halted);
    // A cache that cannot be written costs the next scan its speed, nothing else. A stopped scan has
    // seen only some of the files: the records of the others would be lost.
    if (scan.listed && !scan.stopped && cache.NeedsSaving()) (void)cache.Save(file);
    return scan;
}

void ForgetScanFinding(const std::string& cacheDir, const std::string& rompath, const std::string& name) {
    if (!UsableCacheDir(cacheDir)) return;
    const std::string file = ScanCacheFileFor(cacheDir, rompath);
    ScanCache cache = ScanCache::Load(file, CacheFolderOf(rompath));
    if (cache.KeepAllBut(name)) (void)cache.Save(file);
}

CacheClearResult ClearScanCaches(const std::string& cacheDir) {
    CacheClearResult result;
    if (!UsableCacheDir(cacheDir)) return result;
    std::error_code error;
    for (fs::directory_iterator it(PathOf(cacheDir), error), end; !error && it != end; it.increment(error)) {
        const std::string name = TextOf(it->path().filename());
        std::error_code statError;
        if (!IsScanCacheFileName(name) || !it->is_regular_file(statError)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            ++result.removed;
        } else {
            ++result.failed;
        }
    }
    return result;
}

}  // namespace tarvelin
