// What the scan found in each ROM file, kept between runs: a file whose stamp (device, inode, size,
// modification and change times) is what it was is not read again. Only the reading is spared; what
// the scan makes of a finding (names, classification against the databases) is done afresh, so that
// nothing shown or written differs from a scan without the cache. The build reads every ROM anyway and
// stops at one whose CRC is not the scan's, so a file changed behind an unchanged stamp never reaches
// a menu ROM.
//
// One cache file per ROM folder. It is written whole and then moved over the old one, with a format
// version and a checksum; a damaged, foreign or old cache is read as an empty one and rewritten. A
// cache file that is a symbolic link is neither read nor written through: the new file replaces the
// link.
//
//   ScanCache cache = ScanCache::Load(ScanCacheFile(cacheDir, rompath), rompath);
//   ScanResult scan = ScanRomPath(tables, progress, &cache);
//   if (cache.NeedsSaving()) cache.Save(ScanCacheFile(cacheDir, rompath));  // failure is no error
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/PatchedRom.h"
#include "catalogue/PathScan.h"
#include "catalogue/RomIdentity.h"

namespace tarvelin {

// What a finding is kept under: the ROM file's stamp first, then those of any other files that go
// into what is found for it. A finding holds only while every one of them is unchanged.
using ScanKey = std::vector<FileStamp>;

// The key of the file folder + name as it is now; nothing when the file cannot be stamped.
std::optional<ScanKey> StampKey(const std::string& folder, const std::string& name);

// What reading one file found.
struct ScanFinding {
    bool produced = false;
    NotTakenReason why = NotTakenReason::Unreadable;  // when not produced
    std::string detail;  // what the reason names; a finding with one is read again rather than kept
    // The image's header bytes, length and CRC after the header: a plain file's or an archive
    // member's own length, without the filler that rounds its size up to a multiple of 4.
    RomImageDigest digest;
    std::string member;  // an archive's first member, as it names it; empty for a plain file
    uint64_t memberSize = 0;
    std::string patch;  // the patch chosen for the ROM, named as the ROM is; empty for none
    PatchRefusal patchRefused = PatchRefusal::None;  // why that patch was not applied

    bool operator==(const ScanFinding&) const = default;
};

// A file last modified, or last changed (replaced by `cp -p`, its times put back), this long before
// it was stamped may be trusted by its stamp: one modified within the same tick of the file system's
// clock (two seconds on FAT, one on ext4 with small inodes) could be changed again without its times
// moving, so it is read again next time.
inline constexpr int64_t kSettledNs = int64_t{3} * 1'000'000'000;

class ScanCache {
public:
    // The wall clock in nanoseconds since the epoch.
    using Clock = std::function<int64_t()>;
    static int64_t SystemClock();

    // An empty cache for folder.
    explicit ScanCache(std::string folder, Clock clock = SystemClock);

    // The cache kept at path for folder: empty when there is none, or it is damaged, another folder's
    // or another version's.
    static ScanCache Load(const std::string& path, const std::string& folder, Clock clock = SystemClock);

    // The finding kept for key by the last run, if its stamps are all unchanged; nothing at all once
    // ReadAllAnew was called. Safe to call from many threads at once, while Keep runs on one.
    std::optional<ScanFinding> Find(const ScanKey& key) const;

    // Makes a scan read every file, taking nothing from the cache, and keep what it found in place
    // of what the cache held.
    void ReadAllAnew() { readAllAnew_ = true; }
    // Whether Find may give anything: records were loaded and are not to be read anew.
    bool Answers() const { return !readAllAnew_ && !loaded_.empty(); }

    // For a cache that was loaded and not used for a scan: keeps every loaded finding but that of the
    // file name, for Save. False when there was none.
    bool KeepAllBut(const std::string& name);

    // Now, for stampedAt below: taken just before a file is stamped.
    int64_t Now() const { return clock_(); }

    // Keeps the finding of a file for the next run. Every file of a run is handed over, found or
    // read; those not handed over (gone, or past the limit) are dropped from the file. One modified
    // or changed less than kSettledNs before stampedAt is not kept.
    void Keep(ScanKey key, ScanFinding finding, int64_t stampedAt);

    // Counts a file whose finding came from Find rather than from reading it.
    void CountTaken() { ++taken_; }
    std::size_t TakenCount() const { return taken_; }

    // True when the file would differ from the one loaded: findings changed, gone or new, or the file
    // could not be used.
    bool NeedsSaving() const;

    // Writes the kept findings to path, replacing it whole; the folder above it is made when missing.
    // False when it could not be written, which leaves the old file as it was.
    bool Save(const std::string& path) const;

    const std::string& Folder() const { return folder_; }
    std::size_t LoadedCount() const { return loaded_.size(); }
    std::size_t KeptCount() const { return kept_.size(); }

private:
    struct Record {
        ScanKey key;
        ScanFinding finding;

        bool operator==(const Record&) const = default;
    };
    using Records = std::unordered_map<std::string, Record>;  // by the ROM file's name

    std::string folder_;
    Clock clock_;
    Records loaded_;
    Records kept_;
    bool unusableFile_ = false;  // a file was there that could not be used
    bool readAllAnew_ = false;
    std::size_t taken_ = 0;
};

// The name of the cache file of a ROM folder in dir: the folder's own name, cut and made safe, and a
// hash of its whole path, "roms-0123456789abcdef.scan".
std::string ScanCacheFile(const std::string& dir, const std::string& folder);

// True for the names that ScanCacheFile gives, which `cache clear` removes.
bool IsScanCacheFileName(const std::string& name);

}  // namespace tarvelin
