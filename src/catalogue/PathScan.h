// The ROM path scan: lists rompath (and, when asked, the folders below it), reads every ".nes" file and
// the first member of every ".zip" and ".7z" archive, and identifies and classifies each ROM. A file
// that is no iNES image still gives its entry, marked notInes. The entries come back in the byte order
// of the file names; sorting and showing them is the caller's.
//
//   ScanResult scan = ScanRomPath({settings, mappers, mainDatabase, customDatabase},
//                                 [&](int percent) { window.SetProgress(percent); }, &cache);
//   if (!scan.listed) ...;
//
// With a scan cache (catalogue/ScanCache.h), a file whose stamp is unchanged is not read: its finding
// comes from the cache, and the result is the same.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Classification.h"
#include "catalogue/PatchedRom.h"
#include "catalogue/RomCatalogue.h"
#include "common/FileProbe.h"

namespace tarvelin {

struct MapperTable;
struct MainDatabase;
struct CustomDatabase;
class ScanCache;

// Raise it whenever a reader finds something else in a file than it did (another reason, a member it
// now reads): a scan cache kept by a program of another revision is then not trusted.
inline constexpr int kScanReadersRevision = 3;

// What the scan reads and classifies against.
struct ScanTables {
    std::string romFolder;  // the ROM path, ending with its separator
    ClassificationOptions classification;
    const MapperTable& mappers;
    const MainDatabase& mainDatabase;
    const CustomDatabase& customDatabase;
    bool softPatch = false;   // a patch beside a ROM is applied (see catalogue/PatchedRom.h)
    bool subfolders = false;  // the folders below the ROM folder too, named "Hacks/Quest (U) [h1].nes"
};

// True for the names of the files that the scan takes: ".nes", ".zip" and ".7z" in any letter case.
bool IsRomFileName(std::string_view name);

// Why a ".nes", ".zip" or ".7z" file of the ROM path gave no entry.
enum class NotTakenReason {
    PastTheLimit,       // the catalogue holds kMaxRoms
    Unreadable,         // it could not be opened or read
    TooLarge,           // over kMaxRomSize, or an archive member declared so
    NotAnArchive,       // a ".zip" that is no zip archive
    NotA7zArchive,      // a ".7z" that is no 7z archive
    DamagedArchive,     // an archive whose first member cannot be read
    FirstMemberNotNes,  // an archive whose first member is not a ".nes" file
    PatchNotApplied,    // a patch file beside a ROM that was not applied: see patch
    UnreadableFolder,   // with subfolders, a folder below rompath that could not be listed; its name ends with "/"
    Encrypted,          // an archive whose first member (or, in a 7z, whose header) is encrypted
    UnsupportedMethod,  // detail: the first member's compression method, which cannot be decoded
    CrcMismatch,        // the first member's bytes do not match its CRC
    TooManyMembers,     // detail: the count of files that the archive declares
    TooMuchMemory,      // detail: the MiB that decoding the first member would take
};
inline constexpr NotTakenReason kLastNotTakenReason = NotTakenReason::TooMuchMemory;

struct NotTakenFile {
    std::string name;
    NotTakenReason why;
    std::string detail = {};                  // a value that the reason names; with AnotherTaken, the patch taken
    PatchRefusal patch = PatchRefusal::None;  // with PatchNotApplied, why

    bool operator==(const NotTakenFile&) const = default;
};

struct ScanResult {
    bool listed = false;   // false: the ROM path could not be listed, and there are no entries
    bool stopped = false;  // halted was set: the entries, the files not taken and the stamps are only a part
    std::vector<RomEntry> entries;
    std::vector<NotTakenFile> notTaken;  // in the byte order of the names
    // Every ".nes", ".zip" and ".7z" file of the ROM path as the scan found it, taken or not, and
    // every patch file, in the byte order of the names; another listing that differs means the folder
    // has changed since.
    std::vector<FileStamp> stamps;
    int subfoldersNotScanned = 0;  // without subfolders, the folders right below rompath that hold ROMs

    bool operator==(const ScanResult&) const = default;
};

// Called after each collected file with the share done, 0 to 100.
using ScanProgress = std::function<void(int percent)>;

// Runs the whole scan on the calling thread; the files are read ahead on a few worker threads. With a
// cache, unchanged files are taken from it, and it is handed every file's finding for the next run.
// Once halted is set (from another thread) the scan stops before the next file and says so.
[[nodiscard]] ScanResult ScanRomPath(const ScanTables& tables, const ScanProgress& progress = {},
                                     ScanCache* cache = nullptr, const std::atomic_bool* halted = nullptr);

// A build relies on what a scan found in the files it did not take (an archive that is encrypted, a
// file too large) as it relies on the CRCs of those it took, and on a patch that it found would not
// apply: this reads each such file again, without a cache, and gives the name of the first whose
// reading now finds otherwise (a cache that lied, or a file changed since), else nothing.
[[nodiscard]] std::optional<std::string> FirstRefusalNotFoundAgain(const ScanTables& tables,
                                                                   const std::vector<RomEntry>& entries,
                                                                   const std::vector<NotTakenFile>& notTaken);

// The stamps of the ROM files of rompath (with subfolders, of the folders below it too) and of its
// patch files, as ScanResult::stamps lists them; nothing when it cannot be listed.
std::optional<std::vector<FileStamp>> StampRomFolder(const std::string& rompath, bool subfolders = false);

}  // namespace tarvelin
