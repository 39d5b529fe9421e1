#include "catalogue/PathScan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "catalogue/Classification.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/SevenZipHeader.h"
#include "catalogue/ZipMember.h"
#include "common/FileProbe.h"
#include "common/OrderedWork.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "settings/Settings.h"

namespace tarvelin {

namespace {

// The names of the regular files in dir (symbolic links followed, dangling ones left out) that the
// scan takes, in byte order, at most kMaxRoms. The directory's
// own order is the file system's (a hash order on Linux), so two copies of one folder would list
// equal titles, and keep files past the limit, differently. A name too long for the catalogue, or
// whose path would pass the path limit, is not taken, and neither is any past the limit; each goes
// into notTaken. False when the directory cannot be listed.
bool CollectRomNames(const std::string& dir, std::vector<std::string>& names, std::vector<NotTakenFile>& notTaken) {
    std::error_code error;
    std::filesystem::directory_iterator it(dir, error);
    if (error) return false;
    std::vector<std::string> found;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;
        std::string name = it->path().filename().string();
        if (IsRomFileName(name)) found.push_back(std::move(name));
    }
    // An error part way through ends the listing; what was listed is taken.
    std::sort(found.begin(), found.end());
    for (std::string& name : found) {
        if (name.size() > kNameMax || dir.size() + name.size() > kPathMax) {
            notTaken.push_back({std::move(name), NotTakenReason::NameTooLong});
        } else if (names.size() >= static_cast<std::size_t>(kMaxRoms)) {
            notTaken.push_back({std::move(name), NotTakenReason::PastTheLimit});
        } else {
            names.push_back(std::move(name));
        }
    }
    return true;
}

// What reading one collected file tells about its ROM.
struct RomRead {
    bool produced = false;
    NotTakenReason why = NotTakenReason::Unreadable;  // when not produced
    std::string detail;
    uint32_t crc = 0;
    uint32_t mapper = 0;
    uint32_t size = 0;
};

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
    read.crc = digest.crc;
    read.mapper = digest.Mapper();
    read.size = static_cast<uint32_t>(RomImageSize(digest.length));
    return read;
}

// Why an archive's first member gave no entry.
void MemberNotTaken(const std::string& path, ZipMemberStatus status, const ZipMember& member, RomRead& read) {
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
// its method takes from the budget. The image is the member zero-padded to a multiple of 4, and the
// CRC covers the padding. A member that cannot be decoded in full, or whose bytes do not match its
// CRC, gives no entry: a CRC made of what it did give would name another game.
RomRead ReadZippedRom(const std::string& path, std::vector<uint8_t>& buffer, DecodeBudget& budget) {
    RomRead read;
    RomImageDigest digest;
    ZipMember member;
    const auto status = StreamFirstZipMember(
        path, true, buffer, [&](std::span<const uint8_t> bytes) { digest.Add(bytes); }, member,
        InflateWay::WholeWhenModest, &budget);
    if (status != ZipMemberStatus::Read || !member.complete) {
        MemberNotTaken(path, status, member, read);
        return read;
    }
    const uint64_t imageSize = RomImageSize(member.size);
    std::fill_n(buffer.begin(), std::min<uint64_t>(buffer.size(), imageSize - digest.length), 0);
    while (digest.length < imageSize) {
        const auto zeros = std::min<uint64_t>(buffer.size(), imageSize - digest.length);
        digest.Add(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(zeros)));
    }
    read.produced = true;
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
        case NotTakenReason::Encrypted: return "encrypted";
        case NotTakenReason::UnsupportedMethod: return "its compression method is not supported";
        case NotTakenReason::CrcMismatch: return "damaged: CRC mismatch";
        case NotTakenReason::TooManyMembers: return "declares more files than an archive may hold";
        case NotTakenReason::TooMuchMemory: return "needs more memory to decode than an archive may take";
    }
    return "";
}

std::string NotTakenText(const NotTakenFile& file) {
    if (file.detail.empty()) return NotTakenText(file.why);
    switch (file.why) {
        case NotTakenReason::UnsupportedMethod: return "compression method " + file.detail + " is not supported";
        case NotTakenReason::TooManyMembers:
            return "declares " + file.detail + " files, more than the " + std::to_string(kMaxArchiveMembers) +
                   " that an archive may hold";
        case NotTakenReason::TooMuchMemory:
            return "needs " + file.detail + " MiB to decode, more than the " + std::to_string(kMaxDecodeNeed >> 20) +
                   " MiB that an archive may take";
        default: return NotTakenText(file.why);
    }
}

// A file's result is a few words, so many may wait for the job: with a narrow window the threads
// stand idle behind one large file that the job waits for, and the scan takes half as long again.
// Inflating keeps a core busy per thread, so the scan takes more threads than reading alone needs;
// each holds a buffer of 1 MiB, and while it inflates a member in one step, up to twice the member.
constexpr OrderedWorkLimits kScanWork{.maxThreads = 12, .maxAhead = 256};

ScanResult ScanRomPath(const ScanTables& tables, const ScanProgress& progress) {
    ScanResult result;
    const std::string& rompath = tables.settings.rompath;
    std::vector<std::string> names;
    if (!CollectRomNames(rompath, names, result.notTaken)) return result;
    result.listed = true;

    // The files are read on a few threads ahead; entries, classification and progress follow the
    // collection order here.
    const int n = static_cast<int>(names.size());
    result.entries.reserve(names.size());
    // One budget for every reader at once: a few archives with large models wait for each other.
    DecodeBudget budget;
    ForEachInOrder<RomRead>(
        names.size(),
        [&](std::size_t k, std::vector<uint8_t>& buffer) {
            const std::string path = rompath + names[k];
            return EqualsFolded(ExtensionOf(names[k]), ".nes") ? ReadPlainRom(path, buffer)
                                                               : ReadZippedRom(path, buffer, budget);
        },
        [&](std::size_t k, RomRead& read) {
            if (read.produced) {
                const std::string& name = names[k];
                RomEntry entry;
                entry.fileName = name;
                entry.crc = read.crc;
                entry.defaults.mapper = read.mapper;
                entry.defaults.size = read.size;
                // Only the lower-case ".nes", ".zip" and ".7z" are cut: "Game (U).NES" keeps its extension.
                entry.fullName = CutAtFirst(CutAtFirst(CutAtFirst(name, ".nes"), ".zip"), ".7z");
                entry.defaults.title = entry.fullName;
                ClassifyEntry(entry, tables.settings, tables.mappers, tables.mainDatabase, tables.customDatabase);
                result.entries.push_back(std::move(entry));
            } else {
                result.notTaken.push_back({names[k], read.why, std::move(read.detail)});
            }
            if (progress) progress(static_cast<int>(100 * (static_cast<int>(k) + 1) / n));
            return true;
        },
        kScanWork);
    return result;
}

}  // namespace tarvelin
