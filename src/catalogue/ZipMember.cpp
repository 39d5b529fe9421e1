// The zip member reader on minizip's unzip API.
#include "catalogue/ZipMember.h"

#include <unzip.h>

#include <algorithm>
#include <limits>

#include "common/Texts.h"

namespace tarvelin {

namespace {

class ArchiveHandle {
  public:
    explicit ArchiveHandle(const std::string& path) : handle_(unzOpen64(path.c_str())) {}
    ~ArchiveHandle() {
        if (handle_) unzClose(handle_);
    }
    ArchiveHandle(const ArchiveHandle&) = delete;
    ArchiveHandle& operator=(const ArchiveHandle&) = delete;

    unzFile get() const { return handle_; }

  private:
    unzFile handle_;
};

}  // namespace

bool HasInesExtension(const std::string& name) { return EqualsFolded(ExtensionOf(name), ".nes"); }

namespace {

// Opens the archive's first member and reads its name and size into member.
ZipMemberStatus OpenFirstMember(const ArchiveHandle& archive, bool requireInesName, uint64_t maxSize,
                                ZipMember& member) {
    if (!archive.get()) return ZipMemberStatus::NotArchive;
    if (unzGoToFirstFile(archive.get()) != UNZ_OK) return ZipMemberStatus::NoMemberInfo;

    unz_file_info64 info{};
    char name[kZipMemberNameMax + 1] = {};
    if (unzGetCurrentFileInfo64(archive.get(), &info, name, kZipMemberNameMax, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZipMemberStatus::NoMemberInfo;
    member.name.assign(name, std::find(name, name + kZipMemberNameMax, '\0'));
    member.size = info.uncompressed_size;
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
    while (member.bytesRead < member.size) {
        const std::span<uint8_t> room = nextPiece(member.bytesRead);
        const uint64_t want = std::min<uint64_t>({member.size - member.bytesRead, room.size(), 1u << 30});
        const int got = unzReadCurrentFile(archive.get(), room.data(), static_cast<unsigned>(want));
        if (got <= 0) {
            readFailed = got < 0;
            break;
        }
        taken(room.first(static_cast<std::size_t>(got)));
        member.bytesRead += static_cast<uint64_t>(got);
    }
    // Closing checks the member's CRC once all of it has been read.
    const int closed = unzCloseCurrentFile(archive.get());
    member.complete = !readFailed && member.bytesRead == member.size && closed == UNZ_OK;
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
