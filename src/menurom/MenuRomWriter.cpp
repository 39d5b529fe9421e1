#include "menurom/MenuRomWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "catalogue/DecodeBudget.h"
#include "catalogue/PatchedRom.h"
#include "catalogue/RomCatalogue.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ZipMember.h"
#include "common/Bytes.h"
#include "common/FileProbe.h"
#include "common/OrderedWork.h"
#include "common/ReplacingFile.h"
#include "menurom/MenuList.h"
#include "settings/Settings.h"
#include "splash/Splash.h"

namespace tarvelin {

namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;
// The copy rule's first chunk: it is written at its exact length, everything after it rounded up to a
// multiple of 4, and a file of 3 bytes or less gives nothing.
constexpr uint64_t kFirstChunk = 4096;

// Writes the zero filler that the copy rule adds behind an input of length bytes.
void WriteFiller(ReplacingFile& output, uint64_t length) {
    static constexpr uint8_t kZeros[4] = {};
    if (length > 3) output.Write(kZeros, CopiedLength(length) - length);
}

// Copies an open file by the copy rule, in large blocks; the first `have` bytes of it are already at
// the start of buffer. False when reading failed: what was copied is then short of the file.
bool CopyFile(std::FILE* file, std::size_t have, std::vector<uint8_t>& buffer, ReplacingFile& output) {
    if (std::ferror(file)) return false;
    if (have <= 3) return true;
    uint64_t length = have;
    output.Write(buffer.data(), have);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        if (got == 0) break;
        output.Write(buffer.data(), got);
        length += got;
    }
    if (std::ferror(file)) return false;
    WriteFiller(output, length);
    return true;
}

}  // namespace

bool CopyWholeFile(std::FILE* file, std::vector<uint8_t>& buffer, ReplacingFile& output) {
    return CopyFile(file, std::fread(buffer.data(), 1, buffer.size(), file), buffer, output);
}

namespace {

// An included entry's data, read ahead of the job on a worker thread.
struct EntryData {
    bool readable = false;       // the file could be opened, or the member read in full
    bool stream = false;         // too large to hold: the job copies it from the file or the archive
    std::vector<uint8_t> bytes;  // the whole file, or the member (which may be followed by zero padding)
    uint64_t length = 0;         // the data's length within bytes
    // Of the data, taken on the worker thread, so that the job's own thread only copies.
    RomImageDigest digest;
};

// Files and members up to this size are held whole while they wait for the job; real NES ROMs are
// smaller. With a few threads and results ahead this keeps the memory a build needs small, however
// large the ROM files are or their archives inflate to.
constexpr uint64_t kMaxHeldFile = uint64_t{2} << 20;

EntryData ReadPlainData(const std::string& path, std::vector<uint8_t>& buffer) {
    EntryData data;
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return data;
    data.readable = true;
    const auto expected = OpenFileLength(file);
    if (!expected || *expected > kMaxHeldFile) {
        data.stream = true;
    } else {
        data.bytes.resize(static_cast<std::size_t>(*expected));
        data.bytes.resize(std::fread(data.bytes.data(), 1, data.bytes.size(), file));
        // A file that grew since it was measured: the rest is taken too, within the limit.
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
            data.bytes.insert(data.bytes.end(), buffer.data(), buffer.data() + got);
            if (data.bytes.size() > kMaxHeldFile) {
                data.stream = true;
                data.bytes = {};
                break;
            }
        }
    }
    std::fclose(file);
    data.length = data.bytes.size();
    return data;
}

// Any name other than "*.nes" is an archive, whatever its first member is called; the member must
// be read in full, its CRC matching, to be written.
EntryData ReadZippedData(const std::string& path, DecodeBudget& budget) {
    EntryData data;
    ZipMember member;
    const ZipMemberStatus status =
        ReadFirstZipMember(path, false, member, kMaxHeldFile, InflateWay::WholeWhenModest, &budget);
    if (status == ZipMemberStatus::TooLarge && member.size <= kMaxZipMemberSize) {
        data.readable = data.stream = true;
        return data;
    }
    if (status != ZipMemberStatus::Read || !member.complete) return data;
    data.readable = true;
    data.length = member.size;
    data.bytes = std::move(member.bytes);
    return data;
}

// A patched ROM is patched again as the scan patched it, and checked by the same CRC. One whose
// image may be larger than a held file is patched by the job itself when its turn comes, so that no
// more than one such image waits at a time; the patching takes its memory from the budget.
EntryData ReadPatchedData(const std::string& path, const std::string& patchPath, DecodeBudget& budget) {
    EntryData data;
    if (PatchedRomMemoryOf(path, patchPath).image > kMaxHeldFile) {
        data.readable = data.stream = true;
        return data;
    }
    const PatchedRom patched = UsePatchedRom(path, patchPath, budget, [&](std::span<const uint8_t> image) {
        data.bytes.assign(image.begin(), image.end());
    });
    if (patched.status != PatchedRomStatus::Patched) return {};
    data.readable = true;
    data.length = data.bytes.size();
    return data;
}

EntryData ReadEntryData(const std::string& romFolder, const RomEntry& entry, std::vector<uint8_t>& buffer,
                        DecodeBudget& budget) {
    if (entry.current.excluded || entry.notInes) return {};
    const std::string path = romFolder + entry.fileName;
    EntryData data = !entry.patchFile.empty()           ? ReadPatchedData(path, romFolder + entry.patchFile, budget)
                     : HasInesExtension(entry.fileName) ? ReadPlainData(path, buffer)
                                                        : ReadZippedData(path, budget);
    if (data.readable && !data.stream)
        data.digest.Add(std::span<const uint8_t>(data.bytes.data(), static_cast<std::size_t>(data.length)));
    return data;
}

// Writes one entry's header and image: the image's bytes as they arrive, never more than the
// header's size, then zeros up to it, so that every later header lands where the menu expects it.
// The bytes are checked against what the scan saw: the same size and the same CRC.
class EntryImage {
public:
    EntryImage(const RomEntry& entry, const std::array<uint8_t, kMenuRomHeaderSize>& header, ReplacingFile& output)
        : entry_(entry), output_(output) {
        output_.Write(header.data(), header.size());
    }
    void Add(std::span<const uint8_t> bytes) {
        digest_.Add(bytes);
        Put(bytes);
    }
    // Bytes whose digest was taken as they were read.
    void AddDigested(std::span<const uint8_t> bytes, const RomImageDigest& digest) {
        digest_ = digest;
        Put(bytes);
    }
    void Put(std::span<const uint8_t> bytes) {
        const uint64_t room = entry_.current.size - std::min<uint64_t>(written_, entry_.current.size);
        const auto kept = static_cast<std::size_t>(std::min<uint64_t>(room, bytes.size()));
        output_.Write(bytes.data(), kept);
        written_ += kept;
    }
    // Fills the image to the header's size; the filler counts in no CRC, a plain file's or an archive
    // member's, as in the scan. False when the bytes are not those the scan saw: their size, their
    // CRC, or the header that the entry's mapper and timing come from.
    bool Finish() {
        static constexpr uint8_t kZeros[4096] = {};
        while (written_ < entry_.current.size) {
            const auto chunk =
                static_cast<std::size_t>(std::min<uint64_t>(sizeof kZeros, entry_.current.size - written_));
            output_.Write(kZeros, chunk);
            written_ += chunk;
        }
        return RomImageSize(digest_.length) == entry_.current.size && digest_.crc == entry_.crc &&
               std::equal(entry_.header.begin(), entry_.header.end(), std::begin(digest_.header));
    }

private:
    const RomEntry& entry_;
    ReplacingFile& output_;
    RomImageDigest digest_;
    uint64_t written_ = 0;
};

// A member too large to hold, inflated twice through the buffer: once to check it is whole and an
// iNES image, then into the output.
EntryOutcome CopyLargeMember(const std::string& path, const RomEntry& entry,
                             const std::array<uint8_t, kMenuRomHeaderSize>& header, std::vector<uint8_t>& buffer,
                             DecodeBudget& budget, ReplacingFile& output) {
    uint8_t magic[4] = {};
    uint64_t seen = 0;
    ZipMember member;
    const auto check = [&](std::span<const uint8_t> bytes) {
        for (std::size_t i = 0; i < bytes.size() && seen < sizeof magic; ++i) magic[seen++] = bytes[i];
    };
    if (StreamFirstZipMember(path, false, buffer, check, member, InflateWay::WholeWhenModest, &budget) !=
            ZipMemberStatus::Read ||
        !member.complete)
        return EntryOutcome::Unreadable;
    if (!HasInesMagic(std::span<const uint8_t>(magic, static_cast<std::size_t>(seen)))) return EntryOutcome::NotAnImage;
    EntryImage image(entry, header, output);
    const bool read = StreamFirstZipMember(
                          path, false, buffer, [&](std::span<const uint8_t> bytes) { image.Add(bytes); }, member,
                          InflateWay::WholeWhenModest, &budget) == ZipMemberStatus::Read &&
                      member.complete;
    return image.Finish() && read ? EntryOutcome::Written : EntryOutcome::Changed;
}

// A patched ROM too large to wait among the read-ahead results, patched here and written at once.
EntryOutcome WriteLargePatchedEntry(const BuildRequest& request, const RomEntry& entry,
                                    const std::array<uint8_t, kMenuRomHeaderSize>& header, DecodeBudget& budget,
                                    ReplacingFile& output) {
    EntryOutcome outcome = EntryOutcome::Unreadable;
    (void)UsePatchedRom(request.romFolder + entry.fileName, request.romFolder + entry.patchFile, budget,
                        [&](std::span<const uint8_t> bytes) {
                            if (!HasInesMagic(bytes)) {
                                outcome = EntryOutcome::NotAnImage;
                                return;
                            }
                            EntryImage image(entry, header, output);
                            image.Add(bytes);
                            outcome = image.Finish() ? EntryOutcome::Written : EntryOutcome::Changed;
                        });
    return outcome;
}

// One included entry: its header and image, or nothing when its data could not be read or does not
// begin with the iNES magic. Only this entry's own bytes are tested.
EntryOutcome WriteEntry(const BuildRequest& request, const RomEntry& entry, int number, const EntryData& data,
                        std::vector<uint8_t>& buffer, DecodeBudget& budget, ReplacingFile& output) {
    if (!data.readable) return EntryOutcome::Unreadable;
    const auto header = MenuRomHeader(entry, number, request.lines);
    // What is streamed is patched here, or comes from the file or from the archive.
    if (data.stream && !entry.patchFile.empty()) return WriteLargePatchedEntry(request, entry, header, budget, output);
    const bool zipped = !HasInesExtension(entry.fileName);
    if (data.stream && zipped)
        return CopyLargeMember(request.romFolder + entry.fileName, entry, header, buffer, budget, output);
    if (data.stream) {
        std::FILE* file = OpenRegularFileForReading(request.romFolder + entry.fileName);
        if (!file) return EntryOutcome::Unreadable;
        std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        if (!HasInesMagic(std::span<const uint8_t>(buffer.data(), got))) {
            std::fclose(file);
            return EntryOutcome::NotAnImage;
        }
        EntryImage image(entry, header, output);
        for (; got > 0; got = std::fread(buffer.data(), 1, buffer.size(), file))
            image.Add(std::span<const uint8_t>(buffer.data(), got));
        const bool read = !std::ferror(file);
        std::fclose(file);
        return image.Finish() && read ? EntryOutcome::Written : EntryOutcome::Changed;
    }
    const std::span<const uint8_t> bytes(data.bytes.data(), static_cast<std::size_t>(data.length));
    if (!HasInesMagic(bytes)) return EntryOutcome::NotAnImage;
    EntryImage image(entry, header, output);
    image.AddDigested(bytes, data.digest);
    return image.Finish() ? EntryOutcome::Written : EntryOutcome::Changed;
}

// The splash after the image. Only one screen fits between the image and the first header: any
// other length would move every header of the menu. It is read whole before any of it is written (it
// fits in the buffer), so that a read error leaves it out rather than moving every header.
SplashOutcome CopySplash(const std::string& path, std::vector<uint8_t>& buffer, ReplacingFile& output,
                         uint64_t& wrongLength) {
    const auto length = RegularFileLength(path);
    std::FILE* splash = length == kSplashBytes ? OpenRegularFileForReading(path) : nullptr;
    if (!splash) {
        wrongLength = length.value_or(0);
        return length ? SplashOutcome::WrongLength : SplashOutcome::Missing;
    }
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), splash);
    const bool read = !std::ferror(splash);
    if (read) (void)CopyFile(splash, got, buffer, output);
    std::fclose(splash);
    return read ? SplashOutcome::Written : SplashOutcome::Missing;
}

// Zeros after what output holds, up to the next power of two; false when halted stopped it first. A
// write that fails is the output's to tell.
bool PadToPowerOfTwo(ReplacingFile& output, std::vector<uint8_t>& buffer, const std::function<bool()>& halted) {
    const uint64_t length = output.Length();
    uint64_t remaining = static_cast<uint64_t>(PaddedLength(static_cast<int64_t>(length))) - length;
    std::fill(buffer.begin(), buffer.end(), 0);
    while (remaining > 0) {
        if (halted()) return false;
        const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(remaining, buffer.size()));
        if (!output.Write(buffer.data(), chunk)) break;
        remaining -= chunk;
    }
    return true;
}

}  // namespace

uint64_t CopiedLength(uint64_t length) {
    if (length <= 3) return 0;
    if (length <= kFirstChunk) return length;
    return (length + 3) & ~uint64_t{3};
}

BuildRequest BuildRequest::Of(const Settings& settings) {
    BuildRequest request;
    request.romFolder = settings.rompath;
    request.emulatorImage = settings.kestrix;
    if (settings.usesplash) request.splash = settings.splashfile;
    request.output = settings.romfile;
    request.padded = settings.padsize != 0;
    request.lines = MenuLineStyle::Of(settings);
    return request;
}

std::array<uint8_t, kMenuRomHeaderSize> MenuRomHeader(const RomEntry& entry, int number, MenuLineStyle style) {
    std::array<uint8_t, kMenuRomHeaderSize> header{};
    const std::string line = HeaderMenuLine(entry, number, style);
    std::memcpy(header.data(), line.data(), line.size());
    WriteLe32(header.data() + kHeaderSizeOffset, entry.current.size);
    WriteLe32(header.data() + kHeaderFlagsOffset, entry.current.flags);
    WriteLe32(header.data() + kHeaderFollowOffset, entry.current.follow);
    return header;
}

BuildResult WriteMenuRom(const RomCatalogue& catalogue, const BuildRequest& request, const BuildProgress& progress) {
    BuildResult result;
    // The new menu ROM replaces an earlier one only once it is complete.
    ReplacingFile output(request.output);
    if (!output.Open()) {
        result.status = BuildStatus::UnableToOpenOutput;
        return result;
    }
    std::FILE* emulator = OpenRegularFileForReading(request.emulatorImage);
    if (!emulator) {
        output.Abandon();
        result.status = BuildStatus::EmulatorImageNotFound;
        return result;
    }
    std::vector<uint8_t> buffer(kReadBlock);
    const bool emulatorRead = CopyWholeFile(emulator, buffer, output);
    std::fclose(emulator);
    if (!emulatorRead) {
        // A short image would put the menu where the emulator does not look for it.
        output.Abandon();
        result.status = BuildStatus::EmulatorImageNotFound;
        return result;
    }

    if (request.splash) result.splash = CopySplash(*request.splash, buffer, output, result.splashLength);

    if (progress.stage) progress.stage(BuildStage::AddingRoms);
    const int count = catalogue.count();
    int number = 1;
    // One budget for every reader at once, the job's own patching included: archives that inflate and
    // ROMs that are patched wait for each other rather than take memory without bound.
    DecodeBudget budget;
    const std::function<bool()> halted = [&progress] { return progress.halted && progress.halted->load(); };
    bool stopped = false;
    // The ROM files are read and inflated on a few threads ahead; they are written here in order.
    ForEachInOrder<EntryData>(
        static_cast<std::size_t>(count),
        [&](std::size_t i, std::vector<uint8_t>& readBuffer) {
            return ReadEntryData(request.romFolder, catalogue.entries[i], readBuffer, budget);
        },
        [&](std::size_t i, EntryData& data) {
            if (halted()) {
                stopped = true;
                return false;
            }
            const RomEntry& entry = catalogue.entries[i];
            if (!entry.current.excluded && entry.notInes) {
                // No iNES image at the scan: left out unread, and given no number, as an excluded one.
                result.notRoms.push_back(static_cast<int>(i));
            } else if (!entry.current.excluded) {
                const EntryOutcome outcome = WriteEntry(request, entry, number, data, buffer, budget, output);
                if (outcome == EntryOutcome::Changed) {
                    result.changed = static_cast<int>(i);
                    return false;
                }
                if (outcome != EntryOutcome::Written) result.leftOut.push_back({static_cast<int>(i), outcome});
                // The number is used up even when the entry's data could not be written.
                ++number;
            }
            if (progress.percent) progress.percent(100 * (static_cast<int>(i) + 1) / count);
            // Once the output has failed nothing more can reach it.
            return !output.Failed();
        },
        OrderedWorkLimits{.maxAhead = 8});

    if (result.changed < 0 && !stopped && request.padded) {
        if (progress.stage) progress.stage(BuildStage::Padding);
        stopped = !PadToPowerOfTwo(output, buffer, halted);
    }
    if (result.changed >= 0 || stopped) {
        // A menu ROM with the new bytes behind the old size would misplace every later header; a
        // stopped one lacks its last ROMs or its padding. The earlier menu ROM stays.
        output.Abandon();
        result.status = stopped ? BuildStatus::Stopped : BuildStatus::RomChanged;
        return result;
    }

    result.status = output.Commit() ? BuildStatus::Written : BuildStatus::UnableToWriteOutput;
    return result;
}

}  // namespace tarvelin
