#include "catalogue/PathScan.h"

#include <sys/stat.h>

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
#include "catalogue/RomIdentity.h"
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
using FolderId = std::pair<dev_t, ino_t>;

std::optional<FolderId> FolderIdOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
}

// Lists the folder dir + relative ("" or "Hacks/", the prefix of its names) and each folder below it
// once, however many links lead to it: the names of the regular files that the scan takes (symbolic
// links followed, dangling ones left out) go into found, the folders that cannot be listed into
// unreadable. False when the folder itself cannot be listed.
bool ListTree(const std::string& dir, const std::string& relative, std::set<FolderId>& visited,
              std::vector<std::string>& found, std::vector<std::string>& unreadable) {
    std::error_code error;
    std::filesystem::directory_iterator it(dir + relative, error);
    if (error) return false;
    std::vector<std::string> folders;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code statError;
        std::string name = relative + it->path().filename().string();
        if (it->is_directory(statError)) {
            folders.push_back(std::move(name));
        } else if (it->is_regular_file(statError) && IsRomFileName(name)) {
            found.push_back(std::move(name));
        }
    }
    // An error part way through ends the listing; what was listed is taken. The folders go in byte
    // order, so that the path by which a linked folder is listed does not depend on the file system's.
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        const auto id = FolderIdOf(dir + folder);
        if (id && !visited.insert(*id).second) continue;
        if (!id || !ListTree(dir, folder + "/", visited, found, unreadable)) unreadable.push_back(folder + "/");
    }
    return true;
}

// The names of the files in dir, and with subfolders in the folders below it, that the scan takes,
// in byte order, at most kMaxRoms; without subfolders, how many folders right below dir hold such
// files. The directory's own order is the file system's (a hash order on Linux), so two copies of one
// folder would list equal titles, and keep files past the limit, differently. A name too long for the
// catalogue, or whose path would pass the path limit, is not taken, and neither is any past the
// limit; each goes into notTaken, as does a folder that cannot be read. False when dir cannot be
// listed.
bool CollectRomNames(const std::string& dir, bool subfolders, Listing& listing, std::vector<NotTakenFile>& notTaken) {
    std::vector<std::string> found, unreadable;
    std::set<FolderId> visited;
    if (const auto id = FolderIdOf(dir)) visited.insert(*id);
    if (!ListTree(dir, "", visited, found, unreadable)) return false;
    std::sort(found.begin(), found.end());
    std::set<std::string> skippedFolders;
    for (std::string& name : found) {
        if (const auto slash = name.find('/'); !subfolders && slash != std::string::npos) {
            skippedFolders.insert(name.substr(0, slash));
        } else if (name.size() > kNameMax || dir.size() + name.size() > kPathMax) {
            notTaken.push_back({std::move(name), NotTakenReason::NameTooLong});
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

// What reading one collected file tells about its ROM.
struct RomRead {
    bool produced = false;
    bool notInes = false;  // shorter than its header, without the iNES magic, or with no data after it
    NotTakenReason why = NotTakenReason::Unreadable;  // when not produced
    uint32_t crc = 0;
    uint32_t mapper = 0;
    uint32_t size = 0;
};

// A file or member of length bytes, whose first bytes the digest holds, that is no iNES image: shorter
// than the header, without its magic, or with nothing after it.
bool IsNoInesImage(const RomImageDigest& digest, uint64_t length) {
    return length <= kInesHeaderSize || !HasInesMagic(std::span<const uint8_t>(digest.header, kInesHeaderSize));
}

// A plain ROM file in one pass: CRC after the header, the header's mapper bytes and the length.
RomRead ReadPlainRom(const std::string& path, std::vector<uint8_t>& buffer) {
    RomRead read;
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return read;
    // A file past what any cartridge holds is no NES ROM, and its size would not fit the header.
    const auto length = OpenFileLength(file);
    if (length && *length > kMaxRomSize) {
        std::fclose(file);
        read.why = NotTakenReason::TooLarge;
        return read;
    }
    RomImageDigest digest;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
        digest.Add(std::span<const uint8_t>(buffer.data(), got));
        if (digest.length > kMaxRomSize) break;  // it grew since it was measured
    }
    std::fclose(file);
    if (digest.length > kMaxRomSize) {
        read.why = NotTakenReason::TooLarge;
        return read;
    }
    read.produced = true;
    read.notInes = IsNoInesImage(digest, digest.length);
    read.crc = digest.crc;
    read.mapper = digest.Mapper();
    read.size = static_cast<uint32_t>(RomImageSize(digest.length));
    return read;
}

// A zipped ROM (a 7z archive alike): the first member, which must be a ".nes" file, inflated once
// through the buffer, so that no archive costs more memory than the buffer and a modest member. The
// image is the member zero-padded to a multiple of 4, and the CRC covers the padding. A member that cannot be inflated
// in full still gives its entry, from the bytes it did give, the rest zero.
RomRead ReadZippedRom(const std::string& path, std::vector<uint8_t>& buffer) {
    RomRead read;
    RomImageDigest digest;
    ZipMember member;
    const auto status = StreamFirstZipMember(
        path, true, buffer, [&](std::span<const uint8_t> bytes) { digest.Add(bytes); }, member);
    if (status != ZipMemberStatus::Read) {
        const NotTakenReason notArchive =
            HasSevenZipExtension(path) ? NotTakenReason::NotA7zArchive : NotTakenReason::NotAnArchive;
        read.why = status == ZipMemberStatus::NotArchive     ? notArchive
                   : status == ZipMemberStatus::NoMemberInfo ? NotTakenReason::DamagedArchive
                   : status == ZipMemberStatus::NotInes      ? NotTakenReason::FirstMemberNotNes
                                                             : NotTakenReason::TooLarge;
        return read;
    }
    const uint64_t imageSize = RomImageSize(member.size);
    std::fill_n(buffer.begin(), std::min<uint64_t>(buffer.size(), imageSize - digest.length), 0);
    while (digest.length < imageSize) {
        const auto zeros = std::min<uint64_t>(buffer.size(), imageSize - digest.length);
        digest.Add(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(zeros)));
    }
    read.produced = true;
    read.notInes = IsNoInesImage(digest, member.size);
    read.crc = digest.crc;
    read.mapper = digest.Mapper();
    read.size = static_cast<uint32_t>(imageSize);
    return read;
}

}  // namespace

bool IsRomFileName(std::string_view name) {
    const std::string_view extension = ExtensionOf(name);
    return EqualsFolded(extension, ".nes") || EqualsFolded(extension, ".zip") || EqualsFolded(extension, ".7z");
}

const char* NotTakenText(NotTakenReason why) {
    switch (why) {
        case NotTakenReason::NameTooLong: return "name too long";
        case NotTakenReason::PastTheLimit: return "past the 4096 files that the list holds";
        case NotTakenReason::Unreadable: return "cannot be read";
        case NotTakenReason::TooLarge: return "larger than 64 MiB";
        case NotTakenReason::NotAnArchive: return "not a zip archive";
        case NotTakenReason::NotA7zArchive: return "not a 7z archive";
        case NotTakenReason::DamagedArchive: return "damaged archive";
        case NotTakenReason::FirstMemberNotNes: return "the archive's first file is not a .nes file";
        case NotTakenReason::UnreadableFolder: return "the folder cannot be read";
    }
    return "";
}

// A file's result is a few words, so many may wait for the job: with a narrow window the threads
// stand idle behind one large file that the job waits for, and the scan takes half as long again.
// Inflating keeps a core busy per thread, so the scan takes more threads than reading alone needs;
// each holds a buffer of 1 MiB, and while it inflates a member in one step, up to twice the member.
constexpr OrderedWorkLimits kScanWork{.maxThreads = 12, .maxAhead = 256};

ScanResult ScanRomPath(const ScanTables& tables, const ScanProgress& progress) {
    ScanResult result;
    const std::string& rompath = tables.settings.rompath;
    Listing listing;
    if (!CollectRomNames(rompath, tables.subfolders, listing, result.notTaken)) return result;
    result.listed = true;
    result.subfoldersNotScanned = listing.subfoldersNotScanned;
    const std::vector<std::string>& names = listing.names;

    // The files are read on a few threads ahead; entries, classification and progress follow the
    // collection order here.
    const int n = static_cast<int>(names.size());
    result.entries.reserve(names.size());
    ForEachInOrder<RomRead>(
        names.size(),
        [&](std::size_t k, std::vector<uint8_t>& buffer) {
            const std::string path = rompath + names[k];
            return EqualsFolded(ExtensionOf(names[k]), ".nes") ? ReadPlainRom(path, buffer)
                                                               : ReadZippedRom(path, buffer);
        },
        [&](std::size_t k, RomRead& read) {
            if (read.produced) {
                const std::string& name = names[k];
                RomEntry entry;
                entry.fileName = name;
                entry.notInes = read.notInes;
                entry.crc = read.crc;
                entry.defaults.mapper = read.mapper;
                entry.defaults.size = read.size;
                // The file's own name, without its folders; only the lower-case ".nes", ".zip" and ".7z"
                // are cut: "Game (U).NES" keeps its extension.
                const std::string_view ownName = std::string_view(name).substr(name.rfind('/') + 1);
                entry.fullName = CutAtFirst(CutAtFirst(CutAtFirst(ownName, ".nes"), ".zip"), ".7z");
                entry.defaults.title = entry.fullName;
                ClassifyEntry(entry, tables.settings, tables.mappers, tables.mainDatabase, tables.customDatabase,
                              tables.noIntroTitles);
                result.entries.push_back(std::move(entry));
            } else {
                result.notTaken.push_back({names[k], read.why});
            }
            if (progress) progress(static_cast<int>(100 * (static_cast<int>(k) + 1) / n));
            return true;
        },
        kScanWork);
    return result;
}

}  // namespace tarvelin
