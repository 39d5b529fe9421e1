#include "catalogue/PathScan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "catalogue/Classification.h"
#include "catalogue/PatchedRom.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ScanCache.h"
#include "catalogue/SevenZipHeader.h"
#include "catalogue/ZipMember.h"
#include "common/FileProbe.h"
#include "common/OrderedWork.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "settings/Settings.h"

namespace tarvelin {

namespace {

// What the listing of the ROM path found.
struct Listing {
    std::vector<std::string> names;  // relative to the ROM path, "/" between folders
    int subfoldersNotScanned = 0;    // without the setting, the folders right below it that hold ROMs
};

// A folder's identity, so that a folder reached again through a link is not listed twice.
using FolderId = FileId;

// Lists the folder dir + relative ("" or "Hacks/", the prefix of its names) and each folder below it
// once, however many links lead to it: the names of the regular files that the scan takes (symbolic
// links followed, dangling ones left out) go into found, the folders that cannot be listed into
// unreadable. False when the folder itself cannot be listed.
bool ListTree(const std::string& dir, const std::string& relative, std::set<FolderId>& visited,
              std::vector<std::string>& found, std::vector<std::string>& unreadable) {
    std::error_code error;
    std::filesystem::directory_iterator it(PathOf(dir + relative), error);
    if (error) return false;
    std::vector<std::string> folders;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code statError;
        std::string name = relative + TextOf(it->path().filename());
        // The listing gives each entry's type: only a link needs a look at what it leads to, once.
        bool isFolder = false, isFile = false;
        if (it->is_symlink(statError)) {
            const std::filesystem::file_status status = it->status(statError);
            isFolder = std::filesystem::is_directory(status);
            isFile = std::filesystem::is_regular_file(status);
        } else {
            isFolder = it->is_directory(statError);
            isFile = !isFolder && it->is_regular_file(statError);
        }
        if (isFolder) {
            folders.push_back(std::move(name));
        } else if (isFile && IsRomFileName(name)) {
            found.push_back(std::move(name));
        }
    }
    // An error part way through ends the listing; what was listed is taken. The folders go in byte
    // order, so that the path by which a linked folder is listed does not depend on the file system's.
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        const auto id = FileIdOf(dir + folder);
        if (id && !visited.insert(*id).second) continue;
        if (!id || !ListTree(dir, folder + "/", visited, found, unreadable)) unreadable.push_back(folder + "/");
    }
    return true;
}

// The names of the files in dir, and with subfolders in the folders below it, that the scan takes,
// in byte order, at most kMaxRoms; without subfolders, how many folders right below dir hold such
// files. The directory's own order is the file system's (a hash order on Linux), so two copies of one
// folder would list equal titles, and keep files past the limit, differently. Any name that the
// listing gives is taken, however long it or its path is; those past the limit are not, and go into
// notTaken, as does a folder that cannot be read. False when dir cannot be listed.
bool CollectRomNames(const std::string& dir, bool subfolders, Listing& listing, std::vector<NotTakenFile>& notTaken) {
    std::vector<std::string> found, unreadable;
    std::set<FolderId> visited;
    if (const auto id = FileIdOf(dir)) visited.insert(*id);
    if (!ListTree(dir, "", visited, found, unreadable)) return false;
    std::sort(found.begin(), found.end());
    std::set<std::string> skippedFolders;
    for (std::string& name : found) {
        if (const auto slash = name.find('/'); !subfolders && slash != std::string::npos) {
            skippedFolders.insert(name.substr(0, slash));
        } else if (listing.names.size() >= static_cast<std::size_t>(kMaxRoms)) {
            notTaken.push_back({std::move(name), NotTakenReason::PastTheLimit});
        } else {
            listing.names.push_back(std::move(name));
        }
    }
    listing.subfoldersNotScanned = static_cast<int>(skippedFolders.size());
    if (subfolders) {
        for (std::string& folder : unreadable)
            notTaken.push_back({std::move(folder), NotTakenReason::UnreadableFolder});
        std::sort(notTaken.begin(), notTaken.end(),
                  [](const NotTakenFile& a, const NotTakenFile& b) { return a.name < b.name; });
    }
    return true;
}

// A plain ROM file in one pass: CRC after the header, the header bytes and the length. complete is
// false when a read failed part way, which may not happen again.
ScanFinding ReadPlainRom(const std::string& path, std::vector<uint8_t>& buffer, bool& complete) {
    ScanFinding read;
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return read;
    // A file past what any cartridge holds is no NES ROM, and its size would not fit the header.
    const auto length = OpenFileLength(file);
    if (length && *length > kMaxRomSize) {
        std::fclose(file);
        read.why = NotTakenReason::TooLarge;
        return read;
    }
    RomImageDigest& digest = read.digest;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
        digest.Add(std::span<const uint8_t>(buffer.data(), got));
        if (digest.length > kMaxRomSize) break;  // it grew since it was measured
    }
    complete = std::ferror(file) == 0;
    std::fclose(file);
    if (digest.length > kMaxRomSize) {
        read.digest = {};
        read.why = NotTakenReason::TooLarge;
        return read;
    }
    read.produced = true;
    return read;
}

// Why an archive's first member gave no entry.
void MemberNotTaken(const std::string& path, ZipMemberStatus status, const ZipMember& member, ScanFinding& read) {
    switch (status) {
        case ZipMemberStatus::Read:
            read.why = member.crcMismatch ? NotTakenReason::CrcMismatch : NotTakenReason::DamagedArchive;
            break;
        case ZipMemberStatus::NotArchive:
            read.why = HasSevenZipExtension(path) ? NotTakenReason::NotA7zArchive : NotTakenReason::NotAnArchive;
            break;
        case ZipMemberStatus::NoMemberInfo: read.why = NotTakenReason::DamagedArchive; break;
        case ZipMemberStatus::NotInes: read.why = NotTakenReason::FirstMemberNotNes; break;
        case ZipMemberStatus::TooLarge: read.why = NotTakenReason::TooLarge; break;
        case ZipMemberStatus::Encrypted: read.why = NotTakenReason::Encrypted; break;
        case ZipMemberStatus::UnsupportedMethod:
            read.why = NotTakenReason::UnsupportedMethod;
            read.detail = member.method;
            break;
        case ZipMemberStatus::TooManyMembers:
            read.why = NotTakenReason::TooManyMembers;
            read.detail = std::to_string(member.declaredMembers);
            break;
        case ZipMemberStatus::TooMuchMemory:
            read.why = NotTakenReason::TooMuchMemory;
            read.detail = std::to_string((member.memoryNeeded + (1u << 20) - 1) >> 20);
            break;
    }
}

// A zipped ROM (a 7z archive alike): the first member, which must be a ".nes" file, decoded once
// through the buffer, so that no archive costs more memory than the buffer, a modest member and what
// its method takes from the budget. The CRC and the length are the member's own, as a plain file's
// are, so that a zipped copy and a plain one share their key whatever their length. A member that
// cannot be decoded in full, or whose bytes do not match its CRC, gives no entry: a CRC made of what
// it did give would name another game.
ScanFinding ReadZippedRom(const std::string& path, std::vector<uint8_t>& buffer, DecodeBudget& budget) {
    ScanFinding read;
    RomImageDigest& digest = read.digest;
    ZipMember member;
    const auto status = StreamFirstZipMember(
        path, true, buffer, [&](std::span<const uint8_t> bytes) { digest.Add(bytes); }, member,
        InflateWay::WholeWhenModest, &budget);
    read.member = member.name;
    read.memberSize = member.size;
    if (status != ZipMemberStatus::Read || !member.complete) {
        read.digest = {};
        MemberNotTaken(path, status, member, read);
        return read;
    }
    read.produced = true;
    return read;
}

}  // namespace

bool IsRomFileName(std::string_view name) {
    const std::string_view extension = ExtensionOf(name);
    return EqualsFolded(extension, ".nes") || EqualsFolded(extension, ".zip") || EqualsFolded(extension, ".7z");
}

// A file's result is a few words, so many may wait for the job: with a narrow window the threads
// stand idle behind one large file that the job waits for, and the scan takes half as long again.
// Inflating keeps a core busy per thread, so the scan takes more threads than reading alone needs;
// each holds a buffer of 1 MiB, and while it inflates a member in one step, up to twice the member.
constexpr OrderedWorkLimits kScanWork{.maxThreads = 12, .maxAhead = 256, .bufferSize = 0};
// A file that the cache answers costs a stat and a lookup: handed over in batches, the threads' locks
// and wake-ups cost less than the work they share.
constexpr std::size_t kCachedBatch = 32;
// A reader's buffer, made once it reads a file: a scan that the cache answers makes none.
constexpr std::size_t kReadBuffer = std::size_t{1} << 20;

namespace {

// One collected file as the job takes it: its key before it was read, and what was found in it.
struct FileRead {
    std::optional<ScanKey> key;
    ScanFinding finding;
    int64_t stampedAt = 0;
    bool keep = false;  // a finding to hand to the cache
    bool fromCache = false;
    bool patchPending = false;  // a ROM with a patch, left for the scan's own thread to read
};

// The key of a ROM file and of the patches beside it, which decide what is found for it as much as
// the ROM does: a patch added, changed or removed makes the finding stale.
std::optional<ScanKey> KeyWithPatches(const std::string& rompath, const std::string& name,
                                      const std::vector<std::string>& patches) {
    auto key = StampKey(rompath, name);
    if (!key) return key;
    for (const std::string& patch : patches) {
        auto stamp = StampFile(rompath, patch);
        if (!stamp) return std::nullopt;
        key->push_back(std::move(*stamp));
    }
    return key;
}

ScanFinding ReadRomFile(const std::string& path, std::vector<uint8_t>& buffer, bool& complete, DecodeBudget& budget) {
    return EqualsFolded(ExtensionOf(path), ".nes") ? ReadPlainRom(path, buffer, complete)
                                                   : ReadZippedRom(path, buffer, budget);
}

// A ROM with a patch beside it: the patched image when the patch applies, else the ROM as it is with
// the reason the patch was refused. The image is gone before this returns.
ScanFinding ReadPatchedRomFile(const std::string& rompath, const std::string& name, const std::string& patch,
                               std::vector<uint8_t>& buffer, bool& complete, DecodeBudget& budget) {
    ScanFinding finding;
    const PatchedRom patched = UsePatchedRom(rompath + name, rompath + patch, budget,
                                             [&](std::span<const uint8_t> image) { finding.digest.Add(image); });
    if (patched.status == PatchedRomStatus::Patched) {
        finding.produced = true;
        finding.patch = patch;
        return finding;
    }
    finding = ReadRomFile(rompath + name, buffer, complete, budget);
    if (patched.status != PatchedRomStatus::RomUnreadable) {
        finding.patch = patch;
        finding.patchRefused = RefusalOf(patched);
    }
    return finding;
}

// Reads what the cache does not hold of a file whose key is in read, and tells whether the finding may
// be kept.
void ReadUncached(FileRead& read, const std::string& rompath, const std::string& name,
                  const std::vector<std::string>& patches, std::vector<uint8_t>& buffer, const ScanCache* cache,
                  DecodeBudget& budget) {
    bool complete = true;
    read.patchPending = false;
    if (buffer.size() < kReadBuffer) buffer.resize(kReadBuffer);
    read.finding = patches.empty() ? ReadRomFile(rompath + name, buffer, complete, budget)
                                   : ReadPatchedRomFile(rompath, name, patches.front(), buffer, complete, budget);
    // A file that could not be opened may be readable next time, and one that changed while it was
    // read is read again.
    const bool unreadable = !read.finding.produced && read.finding.why == NotTakenReason::Unreadable;
    // A refusal that names a method, a count or a size costs little to find again, and the cache's
    // records keep no such words.
    read.keep = cache && read.key && complete && !unreadable && read.finding.detail.empty() &&
                KeyWithPatches(rompath, name, patches) == read.key;
}

// A file's finding from the cache, else as it is read. With patchedLater, a ROM with a patch is not
// read but left pending: a patched ROM is held whole, with its patch and its result, so the scan's
// own thread reads those one at a time, within the budget that the archive readers share, rather
// than every reader thread holding one (and the memory that it freed) at once.
FileRead ReadCollectedFile(const std::string& rompath, const std::string& name, const std::vector<std::string>& patches,
                           std::vector<uint8_t>& buffer, const ScanCache* cache, DecodeBudget& budget,
                           bool patchedLater) {
    FileRead read;
    if (cache) read.stampedAt = cache->Now();
    read.key = KeyWithPatches(rompath, name, patches);
    if (cache && read.key) {
        // A patch is only ever the one that the scan's own listing finds beside the ROM, whatever a
        // record names: one that names another is read anew.
        const std::string listed = patches.empty() ? std::string() : patches.front();
        if (auto found = cache->Find(*read.key); found && found->patch == listed) {
            read.finding = std::move(*found);
            read.keep = read.fromCache = true;
            return read;
        }
    }
    if (patchedLater && !patches.empty()) {
        read.patchPending = true;
        return read;
    }
    ReadUncached(read, rompath, name, patches, buffer, cache, budget);
    return read;
}

RomEntry EntryOf(const std::string& name, const ScanFinding& finding) {
    RomEntry entry;
    entry.fileName = name;
    entry.crc = finding.digest.crc;
    if (finding.patchRefused == PatchRefusal::None) entry.patchFile = finding.patch;
    std::copy(std::begin(finding.digest.header), std::end(finding.digest.header), entry.header.begin());
    entry.defaults.mapper = finding.digest.Mapper();
    entry.defaults.size = static_cast<uint32_t>(RomImageSize(finding.digest.length));
    // A file shorter than its header, without the magic or with nothing after it stays in the list,
    // marked; the build leaves it out.
    entry.notInes = finding.digest.length <= kInesHeaderSize ||
                    !HasInesMagic(std::span<const uint8_t>(finding.digest.header, kInesHeaderSize));
    if (!entry.notInes) entry.headerLength = InesDeclaredLength(finding.digest.header);
    // The file's own name, without its folders; only the lower-case ".nes", ".zip" and ".7z" are cut:
    // "Game (U).NES" keeps its extension.
    const std::string_view ownName = std::string_view(name).substr(name.rfind('/') + 1);
    entry.fullName = CutAtFirst(CutAtFirst(CutAtFirst(ownName, ".nes"), ".zip"), ".7z");
    entry.defaults.title = entry.fullName;
    return entry;
}

// The names of the patch files among the regular files of rompath + folder (a relative folder with
// its separator, or empty), named as the scan names ROMs there, for PatchesBeside.
void AddPatchFileNames(const std::string& rompath, const std::string& folder, std::set<std::string>& patches) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(PathOf(rompath + folder), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code statError;
        std::string name = TextOf(it->path().filename());
        if (PatchFormatOfName(name) && it->is_regular_file(statError)) patches.insert(folder + name);
    }
}

// The patches of each ROM name, the one applied first; none at all with soft-patching off. Each
// folder that holds a ROM is listed once.
std::vector<std::vector<std::string>> PatchesOfNames(const std::string& rompath, const std::vector<std::string>& names,
                                                     bool softPatch) {
    std::vector<std::vector<std::string>> patches(names.size());
    if (!softPatch) return patches;
    std::set<std::string> folders, patchNames;
    for (const std::string& name : names) {
        const std::size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        if (folders.insert(folder).second) AddPatchFileNames(rompath, folder, patchNames);
    }
    if (patchNames.empty()) return patches;
    for (std::size_t k = 0; k < names.size(); ++k) patches[k] = PatchesBeside(names[k], patchNames);
    return patches;
}

// What the report names of a ROM's patches: the one refused, and those passed over for the first.
void ReportPatches(const std::vector<std::string>& patches, const ScanFinding& finding,
                   std::vector<NotTakenFile>& notTaken) {
    if (finding.patchRefused != PatchRefusal::None)
        notTaken.push_back({finding.patch, NotTakenReason::PatchNotApplied, {}, finding.patchRefused});
    for (std::size_t i = 1; i < patches.size(); ++i)
        notTaken.push_back({patches[i], NotTakenReason::PatchNotApplied, patches.front(), PatchRefusal::AnotherTaken});
}

// The stamps of the patch files in rompath and in each folder below that holds one of names, which
// a scan with soft-patching reads beside the ROMs.
void AddPatchStamps(const std::string& rompath, const std::vector<std::string>& names, std::vector<FileStamp>& stamps) {
    std::set<std::string> folders{std::string()}, patches;
    AddPatchFileNames(rompath, std::string(), patches);
    for (const std::string& name : names) {
        const std::size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        if (folders.insert(folder).second) AddPatchFileNames(rompath, folder, patches);
    }
    for (const std::string& patch : patches)
        if (auto stamp = StampFile(rompath, patch)) stamps.push_back(std::move(*stamp));
}

void SortByName(std::vector<FileStamp>& stamps) {
    std::sort(stamps.begin(), stamps.end(), [](const FileStamp& a, const FileStamp& b) { return a.name < b.name; });
}

}  // namespace

ScanResult ScanRomPath(const ScanTables& tables, const ScanProgress& progress, ScanCache* cache,
                       const std::atomic_bool* halted) {
    ScanResult result;
    const std::string& rompath = tables.romFolder;
    Listing listing;
    if (!CollectRomNames(rompath, tables.subfolders, listing, result.notTaken)) return result;
    result.listed = true;
    result.subfoldersNotScanned = listing.subfoldersNotScanned;
    const std::vector<std::string>& names = listing.names;
    for (const NotTakenFile& file : result.notTaken)
        if (auto stamp = StampFile(rompath, file.name)) result.stamps.push_back(std::move(*stamp));
    AddPatchStamps(rompath, names, result.stamps);

    // The files are read on a few threads ahead; entries, classification and progress follow the
    // collection order here.
    const int n = static_cast<int>(names.size());
    result.entries.reserve(names.size());
    const auto patches = PatchesOfNames(rompath, names, tables.softPatch);
    // One budget for every reader at once: a few archives with large models wait for each other.
    DecodeBudget budget;
    std::vector<uint8_t> ownBuffer;  // for the patched ROMs, read here
    ForEachInOrder<FileRead>(
        names.size(),
        [&](std::size_t k, std::vector<uint8_t>& buffer) {
            return ReadCollectedFile(rompath, names[k], patches[k], buffer, cache, budget, true);
        },
        [&](std::size_t k, FileRead& read) {
            if (halted && halted->load()) {
                result.stopped = true;
                return false;
            }
            if (read.patchPending) ReadUncached(read, rompath, names[k], patches[k], ownBuffer, cache, budget);
            if (read.key) result.stamps.push_back(read.key->front());
            if (read.keep) cache->Keep(*read.key, read.finding, read.stampedAt);
            if (read.fromCache) cache->CountTaken();
            ReportPatches(patches[k], read.finding, result.notTaken);
            if (read.finding.produced) {
                RomEntry entry = EntryOf(names[k], read.finding);
                ClassifyEntry(entry, tables.classification, tables.mappers, tables.mainDatabase, tables.customDatabase,
                              IsPalHeader(read.finding.digest.header));
                result.entries.push_back(std::move(entry));
            } else {
                result.notTaken.push_back({names[k], read.finding.why, read.finding.detail});
            }
            if (progress) progress(static_cast<int>(100 * (static_cast<int>(k) + 1) / n));
            return true;
        },
        cache && cache->Answers() ? OrderedWorkLimits{kScanWork.maxThreads, kScanWork.maxAhead, 0, kCachedBatch}
                                  : kScanWork);
    SortByName(result.stamps);
    return result;
}

namespace {

// True for the reasons that reading a ROM file gives, which a scan cache may keep; the others come
// from the listing (the limit, a folder) or are never kept (a file that cannot be read).
bool IsReadingFinding(NotTakenReason why) {
    switch (why) {
        case NotTakenReason::PastTheLimit:
        case NotTakenReason::Unreadable:
        case NotTakenReason::PatchNotApplied:
        case NotTakenReason::UnreadableFolder: return false;
        default: return true;
    }
}

}  // namespace

std::optional<std::string> FirstRefusalNotFoundAgain(const ScanTables& tables, const std::vector<RomEntry>& entries,
                                                     const std::vector<NotTakenFile>& notTaken) {
    const std::string& rompath = tables.romFolder;
    std::vector<uint8_t> buffer(std::size_t{1} << 20);
    DecodeBudget budget;
    const auto readAnew = [&](const std::string& name, const std::vector<std::string>& patches) {
        return ReadCollectedFile(rompath, name, patches, buffer, nullptr, budget, false).finding;
    };
    std::vector<std::string> refused;
    for (const NotTakenFile& file : notTaken)
        if (IsReadingFinding(file.why)) refused.push_back(file.name);
    const auto refusedPatches = PatchesOfNames(rompath, refused, tables.softPatch);
    for (std::size_t k = 0; k < refused.size(); ++k) {
        const ScanFinding finding = readAnew(refused[k], refusedPatches[k]);
        const auto same = std::find_if(notTaken.begin(), notTaken.end(), [&](const NotTakenFile& file) {
            return file.name == refused[k] && !finding.produced && file.why == finding.why &&
                   file.detail == finding.detail;
        });
        if (same == notTaken.end()) return refused[k];
    }
    // A ROM taken without the patch beside it: the patch must still be one that does not apply.
    std::vector<std::string> unpatched;
    for (const RomEntry& entry : entries)
        if (!entry.current.excluded && entry.patchFile.empty()) unpatched.push_back(entry.fileName);
    const auto patches = PatchesOfNames(rompath, unpatched, tables.softPatch);
    for (std::size_t k = 0; k < unpatched.size(); ++k) {
        if (patches[k].empty()) continue;
        const ScanFinding finding = readAnew(unpatched[k], patches[k]);
        if (!finding.produced || finding.patchRefused == PatchRefusal::None) return unpatched[k];
    }
    return std::nullopt;
}

std::optional<std::vector<FileStamp>> StampRomFolder(const std::string& rompath, bool subfolders) {
    Listing listing;
    std::vector<NotTakenFile> notTaken;
    if (!CollectRomNames(rompath, subfolders, listing, notTaken)) return std::nullopt;
    std::vector<FileStamp> stamps;
    std::vector<std::string>& names = listing.names;
    AddPatchStamps(rompath, names, stamps);
    for (const NotTakenFile& file : notTaken) names.push_back(file.name);
    for (const std::string& name : names)
        if (auto stamp = StampFile(rompath, name)) stamps.push_back(std::move(*stamp));
    SortByName(stamps);
    return stamps;
}

}  // namespace tarvelin
