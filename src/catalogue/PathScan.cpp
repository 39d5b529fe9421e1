#include "catalogue/PathScan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "catalogue/Classification.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ZipMember.h"
#include "common/OrderedWork.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "common/FileProbe.h"
#include "settings/Settings.h"

namespace tarvelin {

namespace {

// The names of the regular files in dir (symbolic links followed, dangling ones left out) whose
// extension is ".nes" or ".zip" in any letter case, in the order the directory yields them, at most
// kMaxRoms. A name too long for the catalogue, or whose path would pass the path limit, is not
// taken. False when the directory cannot be listed.
bool CollectRomNames(const std::string& dir, std::vector<std::string>& names) {
    std::error_code error;
    std::filesystem::directory_iterator it(dir, error);
    if (error) return false;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;
        std::string name = it->path().filename().string();
        const std::string_view extension = ExtensionOf(name);
        if (!EqualsFolded(extension, ".nes") && !EqualsFolded(extension, ".zip")) continue;
        if (name.size() > kNameMax || dir.size() + name.size() > kPathMax) continue;
        names.push_back(std::move(name));
        if (names.size() >= static_cast<std::size_t>(kMaxRoms)) break;
    }
    return true;  // an error part way through ends the listing; what was listed is taken
}

// What reading one collected file tells about its ROM.
struct RomRead {
    bool produced = false;
    uint32_t crc = 0;
    uint32_t mapper = 0;
    uint32_t size = 0;
};

// A plain ROM file in one pass: CRC after the header, the header's mapper bytes and the length.
RomRead ReadPlainRom(const std::string& path, std::vector<uint8_t>& buffer) {
    RomRead read;
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return read;
    RomImageDigest digest;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
        digest.Add(std::span<const uint8_t>(buffer.data(), got));
    std::fclose(file);
    read.produced = true;
    read.crc = digest.crc;
    read.mapper = digest.Mapper();
    read.size = static_cast<uint32_t>(RomImageSize(digest.length));
    return read;
}

// A zipped ROM: the first member, which must be a ".nes" file, inflated once through the buffer, so
// that no archive costs more memory than the buffer. The image is the member zero-padded to a
// multiple of 4, and the CRC covers the padding. A member that cannot be inflated in full still
// gives its entry, from the bytes it did give, the rest zero.
RomRead ReadZippedRom(const std::string& path, std::vector<uint8_t>& buffer) {
    RomRead read;
    RomImageDigest digest;
    ZipMember member;
    const auto status = StreamFirstZipMember(
        path, true, buffer, [&](std::span<const uint8_t> bytes) { digest.Add(bytes); }, member);
    if (status != ZipMemberStatus::Read) return read;
    const uint64_t imageSize = RomImageSize(member.size);
    std::fill(buffer.begin(), buffer.end(), 0);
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

ScanResult ScanRomPath(const ScanTables& tables, const ScanProgress& progress) {
    ScanResult result;
    const std::string& rompath = tables.settings.rompath;
    std::vector<std::string> names;
    if (!CollectRomNames(rompath, names)) return result;
    result.listed = true;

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
                entry.crc = read.crc;
                entry.defaults.mapper = read.mapper;
                entry.defaults.size = read.size;
                // Only the lower-case ".nes" and ".zip" are cut: "Game (U).NES" keeps its extension.
                entry.fullName = CutAtFirst(CutAtFirst(name, ".nes"), ".zip");
                entry.defaults.title = FirstChars(entry.fullName, kTitleMax + 1);
                ClassifyEntry(entry, tables.settings, tables.mappers, tables.mainDatabase, tables.customDatabase);
                result.entries.push_back(std::move(entry));
            }
            if (progress) progress(static_cast<int>(100 * (static_cast<int>(k) + 1) / n));
            return true;
        });
    return result;
}

}  // namespace tarvelin
