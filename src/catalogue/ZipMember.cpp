// The member rules that every archive format shares, and the zip reader on minizip's unzip API, with
// libdeflate for members that are inflated in one step.
#include "catalogue/ZipMember.h"

#include <libdeflate.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "catalogue/LibarchiveMember.h"
#include "catalogue/MemberSource.h"
#include "catalogue/SevenZipMember.h"
#include "common/Bytes.h"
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
        const uint64_t comment = ReadLe16(bytes.data() + at + 20);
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

    // Reads bytes.size() bytes from offset of the archive, as the view sees it; false when it holds
    // fewer there.
    bool ReadAt(uint64_t offset, std::span<uint8_t> bytes) {
        if (offset > view_.end || bytes.size() > view_.end - offset) return false;
        if (fseeko(view_.file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), view_.file);
        view_.filePosition = offset + got;
        return got == bytes.size();
    }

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

bool HasSevenZipExtension(const std::string& name) { return EqualsFolded(ExtensionOf(name), ".7z"); }

namespace {

// The uncompressed size in a central directory's zip64 extra field (ID 1), which comes first in it
// when the 32-bit field is at its mark.
std::optional<uint64_t> Zip64UncompressedSize(std::span<const uint8_t> extra) {
    while (extra.size() >= 4) {
        const auto id = ReadLittleEndian(extra.first(2));
        const auto length = static_cast<std::size_t>(ReadLittleEndian(extra.subspan(2, 2)));
        if (length > extra.size() - 4) return std::nullopt;
        if (id == 1 && length >= 8) return ReadLittleEndian(extra.subspan(4, 8));
        extra = extra.subspan(4 + length);
    }
    return std::nullopt;
}

// Zip methods that libarchive decodes: BZip2, LZMA, Zstandard, XZ and PPMd.
bool DecodedByLibarchive(uint64_t method) {
    return method == 12 || method == 14 || method == 93 || method == 95 || method == 98;
}

// A name that ends in a separator: the entry that Info-ZIP's "zip -r" writes for a folder.
bool IsDirectoryName(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 0 && (name[length - 1] == '/' || name[length - 1] == '\\');
}

// A zip archive's first file through minizip, or through libdeflate in one step; a member of another
// method through libarchive.
class ZipSource final : public FirstMemberSource {
public:
    ZipSource(const std::string& path, DecodeBudget& budget) : path_(path), archive_(path), budget_(budget) {}
    ~ZipSource() override {
        if (open_) unzCloseCurrentFile(archive_.get());
    }

    ZipMemberStatus Describe(ZipMember& member) override {
        if (!archive_.get()) return ZipMemberStatus::NotArchive;
        if (unzGoToFirstFile(archive_.get()) != UNZ_OK) return ZipMemberStatus::NoMemberInfo;
        unz_file_info64 info{};
        char name[kZipMemberNameMax + 1] = {};
        std::vector<uint8_t> extra(0xFFFF);
        // Folder entries are passed over: the first file counts.
        for (int passed = 0;; ++passed) {
            if (unzGetCurrentFileInfo64(archive_.get(), &info, name, kZipMemberNameMax, extra.data(),
                                        static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK)
                return ZipMemberStatus::NoMemberInfo;
            if (!IsDirectoryName(name)) break;
            if (passed == kMaxDirectoriesPassed || unzGoToNextFile(archive_.get()) != UNZ_OK)
                return ZipMemberStatus::NoMemberInfo;
        }
        member.name.assign(name, std::find(name, name + kZipMemberNameMax, '\0'));
        member.size = info.uncompressed_size;
        member.crc = static_cast<uint32_t>(info.crc);
        // This minizip leaves a zip64 member's size at its 32-bit mark; the extra field has the real one.
        if (member.size == 0xFFFFFFFFu) {
            extra.resize(std::min<std::size_t>(extra.size(), info.size_file_extra));
            if (const auto size = Zip64UncompressedSize(extra)) member.size = *size;
        }
        crc_ = member.crc;
        if ((info.flag & 1) != 0) return ZipMemberStatus::Encrypted;  // ZipCrypto and AES alike
        const uint64_t method = info.compression_method;
        if (method != 0 && method != Z_DEFLATED) return DescribeOther(method, member);
        // The one-step inflate takes plain deflated members whose compressed size is believable for
        // their size: deflate's worst case is a few bytes per 64 KiB over the data itself.
        if (method == Z_DEFLATED && info.compressed_size != 0xFFFFFFFFu &&
            info.compressed_size <= member.size + member.size / 64 + 1024)
            compressed_ = info.compressed_size;
        return ZipMemberStatus::Read;
    }

    std::optional<uint64_t> WholeReadScratch(const ZipMember&) override { return compressed_; }

    bool ReadWhole(std::span<uint8_t> out, std::span<uint8_t> scratch) override {
        // Opened raw only to have minizip check the local header and find the compressed bytes, which
        // are then read in one call: minizip's raw read copies and checksums them byte by byte.
        int method = 0, level = 0;
        if (unzOpenCurrentFile2(archive_.get(), &method, &level, 1) != UNZ_OK) return false;
        const uint64_t at = unzGetCurrentFileZStreamPos64(archive_.get());
        unzCloseCurrentFile(archive_.get());
        if (!archive_.ReadAt(at, scratch)) return false;
        const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
            libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        std::size_t inflated = 0;
        return inflater &&
               libdeflate_deflate_decompress(inflater.get(), scratch.data(), scratch.size(), out.data(), out.size(),
                                             &inflated) == LIBDEFLATE_SUCCESS &&
               inflated == out.size();
    }

    bool Open() override {
        if (other_) return true;
        return open_ = unzOpenCurrentFile(archive_.get()) == UNZ_OK;
    }

    int64_t Read(std::span<uint8_t> room) override {
        if (other_) return other_->Read(room);
        const auto want = static_cast<unsigned>(std::min<std::size_t>(room.size(), 1u << 30));
        return unzReadCurrentFile(archive_.get(), room.data(), want);
    }

    // Closing checks the CRC only when minizip's own count of the member's size reached 0, which a
    // zip64 member's does not, nor does a member read in one step: the CRC is checked here too.
    bool Close(uint32_t crc) override {
        if (other_) return other_->Finish() && crc == crc_;
        const bool closed = !open_ || unzCloseCurrentFile(archive_.get()) == UNZ_OK;
        open_ = false;
        return closed && crc == crc_;
    }

private:
    static constexpr int kMaxDirectoriesPassed = 65536;

    // A member of another method than store or deflate: libarchive reads it, when it can, once the
    // memory its method declares is had.
    ZipMemberStatus DescribeOther(uint64_t method, ZipMember& member) {
        member.method = std::to_string(method);
        if (!DecodedByLibarchive(method)) return ZipMemberStatus::UnsupportedMethod;
        // Its dictionary grows no larger than what it puts out, which the size caps; a PPMd model is
        // had whole.
        member.memoryNeeded = (uint64_t{2} << 20) + std::min(member.size, kMaxZipMemberSize);
        if (method == 98) member.memoryNeeded += PpmdModelSize();
        if (member.size > kMaxZipMemberSize) return ZipMemberStatus::TooLarge;
        lease_ = budget_.Take(member.memoryNeeded);
        if (!lease_) return ZipMemberStatus::TooMuchMemory;
        other_.emplace(path_, LibarchiveFormat::Zip);
        LibarchiveMember::Found found;
        // The same member as minizip's: the first file of the archive, of the size it declares.
        if (!other_->MoveToFile(found) || !found.sized || found.size != member.size) {
            other_.reset();
            return ZipMemberStatus::NoMemberInfo;
        }
        return ZipMemberStatus::Read;
    }

    // The model size that a PPMd member's first two bytes declare, (bits 4 to 11) + 1 MiB; the
    // largest there is when they cannot be read.
    uint64_t PpmdModelSize() {
        constexpr uint64_t kLargest = uint64_t{256} << 20;
        std::array<uint8_t, 46> central{};
        std::array<uint8_t, 30> local{};
        std::array<uint8_t, 2> properties{};
        const uint64_t at = unzGetOffset64(archive_.get());
        if (!archive_.ReadAt(at, central) || ReadLittleEndian(std::span(central).first(4)) != 0x02014b50)
            return kLargest;
        const uint64_t header = ReadLittleEndian(std::span(central).subspan(42, 4));
        if (!archive_.ReadAt(header, local) || ReadLittleEndian(std::span(local).first(4)) != 0x04034b50)
            return kLargest;
        const uint64_t data = header + 30 + ReadLittleEndian(std::span(local).subspan(26, 2)) +
                              ReadLittleEndian(std::span(local).subspan(28, 2));
        if (!archive_.ReadAt(data, properties)) return kLargest;
        return ((((properties[1] << 8) | properties[0]) >> 4 & 0xFF) + uint64_t{1}) << 20;
    }

    std::string path_;
    ArchiveHandle archive_;
    DecodeBudget& budget_;
    uint32_t crc_ = 0;
    std::optional<uint64_t> compressed_;
    bool open_ = false;
    std::optional<DecodeBudget::Lease> lease_;
    std::optional<LibarchiveMember> other_;  // after the lease: its memory goes first
};

std::unique_ptr<FirstMemberSource> OpenArchive(const std::string& path, DecodeBudget& budget) {
    if (HasSevenZipExtension(path)) return OpenSevenZipArchive(path, budget);
    return std::make_unique<ZipSource>(path, budget);
}

// Where a member's bytes go. Begin(size) readies it for the bytes of a member of that size, from
// none; Whole(size, scratch) gives room for all size bytes and the scratch that the one-step read
// needs; Piece(offset) gives where the bytes from offset on go; Taken(piece) is told what arrived,
// in order.
class MemberSink {
public:
    virtual ~MemberSink() = default;
    struct Room {
        std::span<uint8_t> bytes, scratch;
    };
    virtual void Begin(uint64_t) {}
    virtual Room Whole(uint64_t size, uint64_t scratch) = 0;
    virtual std::span<uint8_t> Piece(uint64_t offset) = 0;
    virtual void Taken(std::span<const uint8_t> piece) = 0;
};

// The member rules, for every format: the first member's name must end in ".nes" when asked, its
// declared size must stay within the caps before anything is allocated for it, and no more than the
// declared size is ever read, so that an archive bomb costs no more than its declared size and that
// only when it is within the caps.
ZipMemberStatus ReadFirstMember(FirstMemberSource& source, bool requireInesName, uint64_t maxSize, InflateWay way,
                                ZipMember& member, MemberSink& sink) {
    member = ZipMember{};
    const ZipMemberStatus status = source.Describe(member);
    if (member.name.size() > kZipMemberNameMax) member.name.resize(kZipMemberNameMax);
    // A first file that is not a ROM is that, however it is packed.
    const bool named = status == ZipMemberStatus::Read || status == ZipMemberStatus::Encrypted ||
                       status == ZipMemberStatus::UnsupportedMethod || status == ZipMemberStatus::TooMuchMemory;
    if (named && !member.name.empty() && requireInesName && !HasInesExtension(member.name))
        return ZipMemberStatus::NotInes;
    if (status != ZipMemberStatus::Read) return status;
    if (requireInesName && !HasInesExtension(member.name)) return ZipMemberStatus::NotInes;
    if (member.size > std::min(maxSize, kMaxZipMemberSize)) return ZipMemberStatus::TooLarge;
    sink.Begin(member.size);

    // A modest member in one step, when the format can; whatever fails there is read again below.
    const auto scratch = source.WholeReadScratch(member);
    if (way == InflateWay::WholeWhenModest && member.size > 0 && member.size <= kWholeInflateMax && scratch) {
        if (const auto room = sink.Whole(member.size, *scratch); source.ReadWhole(room.bytes, room.scratch)) {
            sink.Taken(room.bytes);
            member.bytesRead = member.size;
            member.complete = source.Close(UpdateCrc32(0, room.bytes));
            member.crcMismatch = !member.complete;
            return ZipMemberStatus::Read;
        }
        sink.Begin(member.size);  // whatever the failed step left there is not the member's
    }

    if (!source.Open()) return ZipMemberStatus::Read;
    bool readFailed = false;
    uint32_t crc = 0;
    while (member.bytesRead < member.size) {
        const std::span<uint8_t> room = sink.Piece(member.bytesRead);
        const auto want = static_cast<std::size_t>(std::min<uint64_t>(member.size - member.bytesRead, room.size()));
        const int64_t got = source.Read(room.first(want));
        if (got <= 0) {
            readFailed = got < 0;
            break;
        }
        const auto piece = room.first(static_cast<std::size_t>(got));
        crc = UpdateCrc32(crc, piece);
        sink.Taken(piece);
        member.bytesRead += static_cast<uint64_t>(got);
    }
    const bool checked = source.Close(crc);
    const bool whole = !readFailed && member.bytesRead == member.size;
    member.complete = whole && checked;
    member.crcMismatch = whole && !checked;
    return ZipMemberStatus::Read;
}

// Into member.bytes, the scratch apart.
class HeldMember final : public MemberSink {
public:
    explicit HeldMember(ZipMember& member) : member_(member) {}
    void Begin(uint64_t size) override { member_.bytes.assign(static_cast<std::size_t>(RomImageSize(size)), 0); }
    Room Whole(uint64_t size, uint64_t scratch) override {
        scratch_.resize(static_cast<std::size_t>(scratch));
        return Room{std::span<uint8_t>(member_.bytes.data(), static_cast<std::size_t>(size)), scratch_};
    }
    std::span<uint8_t> Piece(uint64_t offset) override {
        return std::span<uint8_t>(member_.bytes.data() + offset, static_cast<std::size_t>(member_.size - offset));
    }
    void Taken(std::span<const uint8_t>) override {}

private:
    ZipMember& member_;
    std::vector<uint8_t> scratch_;
};

// Through the caller's buffer, grown for a member read in one step. The pieces keep the buffer's
// size as it was given, and at most kStreamPiece: minizip drops the bytes of a read that ends in a
// damaged stream, so what a damaged member gives depends on the piece size, and must not depend on
// whether an earlier member grew the buffer.
class StreamedMember final : public MemberSink {
public:
    static constexpr std::size_t kStreamPiece = std::size_t{1} << 20;

    StreamedMember(std::vector<uint8_t>& buffer, const std::function<void(std::span<const uint8_t>)>& onBytes)
        : buffer_(buffer), onBytes_(onBytes), piece_(std::min(buffer.size(), kStreamPiece)) {}
    Room Whole(uint64_t size, uint64_t scratch) override {
        const auto need = static_cast<std::size_t>(size + scratch);
        if (buffer_.size() < need) buffer_.resize(need);
        const std::span<uint8_t> all(buffer_);
        return Room{all.first(static_cast<std::size_t>(size)),
                    all.subspan(static_cast<std::size_t>(size), static_cast<std::size_t>(scratch))};
    }
    std::span<uint8_t> Piece(uint64_t) override { return std::span<uint8_t>(buffer_).first(piece_); }
    void Taken(std::span<const uint8_t> piece) override { onBytes_(piece); }

private:
    std::vector<uint8_t>& buffer_;
    const std::function<void(std::span<const uint8_t>)>& onBytes_;
    std::size_t piece_;
};

}  // namespace

ZipMemberStatus ReadFirstZipMember(const std::string& path, bool requireInesName, ZipMember& member, uint64_t maxSize,
                                   InflateWay way, DecodeBudget* budget) {
    DecodeBudget own;
    const auto source = OpenArchive(path, budget ? *budget : own);
    HeldMember sink(member);
    return ReadFirstMember(*source, requireInesName, maxSize, way, member, sink);
}

ZipMemberStatus StreamFirstZipMember(const std::string& path, bool requireInesName, std::vector<uint8_t>& buffer,
                                     const std::function<void(std::span<const uint8_t>)>& onBytes, ZipMember& member,
                                     InflateWay way, DecodeBudget* budget) {
    if (buffer.empty()) buffer.resize(std::size_t{1} << 16);
    DecodeBudget own;
    const auto source = OpenArchive(path, budget ? *budget : own);
    StreamedMember sink(buffer, onBytes);
    return ReadFirstMember(*source, requireInesName, kMaxZipMemberSize, way, member, sink);
}

}  // namespace tarvelin
