// The zip member reader on minizip's unzip API.
#include "catalogue/ZipMember.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "common/FileProbe.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

// The archive file as minizip reads it: opened without blocking (a FIFO never hangs the scan), and
// seen up to `end`, which can stop short of a long archive comment.
struct ArchiveView {
    std::FILE* file = nullptr;
    uint64_t end = 0;
    uint64_t position = 0;      // minizip's
    uint64_t filePosition = 0;  // the stream's, so that reading on needs no seek
};

voidpf ZCALLBACK OpenView(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK ReadView(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* view = static_cast<ArchiveView*>(stream);
    const uint64_t room = view->end - std::min(view->position, view->end);
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(size, room));
    if (want == 0) return 0;
    if (view->filePosition != view->position) {
        if (fseeko(view->file, static_cast<off_t>(view->position), SEEK_SET) != 0) return 0;
        view->filePosition = view->position;
    }
    const std::size_t got = std::fread(buffer, 1, want, view->file);
    view->position += got;
    view->filePosition += got;
    return static_cast<uLong>(got);
}

uLong ZCALLBACK WriteView(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellView(voidpf, voidpf stream) { return static_cast<ArchiveView*>(stream)->position; }

long ZCALLBACK SeekView(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* view = static_cast<ArchiveView*>(stream);
    const int64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                         : origin == ZLIB_FILEFUNC_SEEK_CUR ? static_cast<int64_t>(view->position)
                                                            : static_cast<int64_t>(view->end);
    // minizip moves back by handing over a negative offset in the unsigned type, as fseek takes it.
    const int64_t target = base + static_cast<int64_t>(offset);
    if (target < 0 || static_cast<uint64_t>(target) > view->end) return -1;
    view->position = static_cast<uint64_t>(target);
    return 0;
}

int ZCALLBACK CloseView(voidpf, voidpf) { return 0; }

int ZCALLBACK ErrorView(voidpf, voidpf stream) { return std::ferror(static_cast<ArchiveView*>(stream)->file); }

// minizip looks for the end record only in the last 64 KiB; one followed by a longer comment is found
// here: the offset of the last end record whose comment length reaches the end of the file exactly.
std::optional<uint64_t> EndRecordBeforeLongComment(std::FILE* file, uint64_t length) {
    constexpr uint64_t kEndRecord = 22;
    const uint64_t tail = std::min<uint64_t>(length, kEndRecord + 0xFFFF);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(tail));
    if (fseeko(file, static_cast<off_t>(length - tail), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return std::nullopt;
    for (std::size_t at = bytes.size() >= kEndRecord ? bytes.size() - kEndRecord + 1 : 0; at-- > 0;) {
        if (bytes[at] != 'P' || bytes[at + 1] != 'K' || bytes[at + 2] != 5 || bytes[at + 3] != 6) continue;
        const uint64_t comment = bytes[at + 20] | (uint64_t{bytes[at + 21]} << 8);
        if (at + kEndRecord + comment == bytes.size()) return length - tail + at;
    }
    return std::nullopt;
}

class ArchiveHandle {
public:
    explicit ArchiveHandle(const std::string& path) {
        view_.file = OpenRegularFileForReading(path);
        if (!view_.file) return;
        view_.end = OpenFileLength(view_.file).value_or(0);
        handle_ = Open();
        if (handle_) return;
        if (const auto endRecord = EndRecordBeforeLongComment(view_.file, view_.end)) {
            view_.end = *endRecord + 22;
            view_.position = 0;
            view_.filePosition = UINT64_MAX;  // the search moved the stream
            handle_ = Open();
        }
    }
    ~ArchiveHandle() {
        if (handle_) unzClose(handle_);
        if (view_.file) std::fclose(view_.file);
    }
    ArchiveHandle(const ArchiveHandle&) = delete;
    ArchiveHandle& operator=(const ArchiveHandle&) = delete;

    unzFile get() const { return handle_; }

private:
    unzFile Open() {
        zlib_filefunc64_def functions{OpenView, ReadView, WriteView, TellView, SeekView, CloseView, ErrorView, &view_};
        return unzOpen2_64("", &functions);
    }

    ArchiveView view_;
    unzFile handle_ = nullptr;
};

}  // namespace

bool HasInesExtension(const std::string& name) { return EqualsFolded(ExtensionOf(name), ".nes"); }

namespace {

uint64_t LittleEndian(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

// The uncompressed size in a central directory's zip64 extra field (ID 1), which comes first in it
// when the 32-bit field is at its mark.
std::optional<uint64_t> Zip64UncompressedSize(std::span<const uint8_t> extra) {
    while (extra.size() >= 4) {
        const auto id = LittleEndian(extra.first(2));
        const auto length = static_cast<std::size_t>(LittleEndian(extra.subspan(2, 2)));
        if (length > extra.size() - 4) return std::nullopt;
        if (id == 1 && length >= 8) return LittleEndian(extra.subspan(4, 8));
        extra = extra.subspan(4 + length);
    }
    return std::nullopt;
}

// Opens the archive's first member and reads its name and size into member.
ZipMemberStatus OpenFirstMember(const ArchiveHandle& archive, bool requireInesName, uint64_t maxSize,
                                ZipMember& member) {
    if (!archive.get()) return ZipMemberStatus::NotArchive;
    if (unzGoToFirstFile(archive.get()) != UNZ_OK) return ZipMemberStatus::NoMemberInfo;

    unz_file_info64 info{};
    char name[kZipMemberNameMax + 1] = {};
    std::vector<uint8_t> extra(0xFFFF);
    if (unzGetCurrentFileInfo64(archive.get(), &info, name, kZipMemberNameMax, extra.data(),
                                static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK)
        return ZipMemberStatus::NoMemberInfo;
    member.name.assign(name, std::find(name, name + kZipMemberNameMax, '\0'));
    member.size = info.uncompressed_size;
    member.crc = static_cast<uint32_t>(info.crc);
    // This minizip leaves a zip64 member's size at its 32-bit mark; the extra field has the real one.
    if (member.size == 0xFFFFFFFFu) {
        extra.resize(std::min<std::size_t>(extra.size(), info.size_file_extra));
        if (const auto size = Zip64UncompressedSize(extra)) member.size = *size;
    }
    if (requireInesName && !HasInesExtension(member.name)) return ZipMemberStatus::NotInes;
    if (member.size > std::min(maxSize, kMaxZipMemberSize)) return ZipMemberStatus::TooLarge;
    return ZipMemberStatus::Read;
}

// Inflates the open member's declared size, piece by piece: nextPiece(offset) gives where the bytes
// from offset on go (at most as many as it has room for), taken(piece) is told what arrived.
template <class NextPiece, class Taken>
void InflateMember(const ArchiveHandle& archive, ZipMember& member, NextPiece nextPiece, Taken taken) {
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return;
    bool readFailed = false;
    uint32_t crc = 0;
    while (member.bytesRead < member.size) {
        const std::span<uint8_t> room = nextPiece(member.bytesRead);
        const uint64_t want = std::min<uint64_t>({member.size - member.bytesRead, room.size(), 1u << 30});
        const int got = unzReadCurrentFile(archive.get(), room.data(), static_cast<unsigned>(want));
        if (got <= 0) {
            readFailed = got < 0;
            break;
        }
        const auto piece = room.first(static_cast<std::size_t>(got));
        crc = static_cast<uint32_t>(::crc32(crc, piece.data(), static_cast<uInt>(piece.size())));
        taken(piece);
        member.bytesRead += static_cast<uint64_t>(got);
    }
    // Closing checks the CRC only when minizip's own count of the member's size reached 0, which a
    // zip64 member's does not: the CRC is checked here too.
    const int closed = unzCloseCurrentFile(archive.get());
    member.complete = !readFailed && member.bytesRead == member.size && closed == UNZ_OK && crc == member.crc;
}

}  // namespace

ZipMemberStatus ReadFirstZipMember(const std::string& path, bool requireInesName, ZipMember& member, uint64_t maxSize) {
    member = ZipMember{};
    ArchiveHandle archive(path);
    const ZipMemberStatus status = OpenFirstMember(archive, requireInesName, maxSize, member);
    if (status != ZipMemberStatus::Read) return status;
    member.bytes.assign((member.size + 3) & ~uint64_t{3}, 0);
    InflateMember(
        archive, member,
        [&](uint64_t offset) {
            return std::span<uint8_t>(member.bytes.data() + offset, static_cast<std::size_t>(member.size - offset));
        },
        [](std::span<const uint8_t>) {});
    return ZipMemberStatus::Read;
}

ZipMemberStatus StreamFirstZipMember(const std::string& path, bool requireInesName, std::vector<uint8_t>& buffer,
                                     const std::function<void(std::span<const uint8_t>)>& onBytes, ZipMember& member) {
    member = ZipMember{};
    ArchiveHandle archive(path);
    const ZipMemberStatus status = OpenFirstMember(archive, requireInesName, kMaxZipMemberSize, member);
    if (status != ZipMemberStatus::Read || buffer.empty()) return status;
    InflateMember(
        archive, member, [&](uint64_t) { return std::span<uint8_t>(buffer); }, onBytes);
    return ZipMemberStatus::Read;
}

}  // namespace tarvelin
