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

ZipMemberStatus ReadFirstZipMember(const std::string& path, bool requireInesName, ZipMember& member) {
    member = ZipMember{};
    ArchiveHandle archive(path);
    if (!archive.get()) return ZipMemberStatus::NotArchive;
    if (unzGoToFirstFile(archive.get()) != UNZ_OK) return ZipMemberStatus::NoMemberInfo;

    unz_file_info64 info{};
    char name[kZipMemberNameMax + 1] = {};
    if (unzGetCurrentFileInfo64(archive.get(), &info, name, kZipMemberNameMax, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZipMemberStatus::NoMemberInfo;
    member.name.assign(name, std::find(name, name + kZipMemberNameMax, '\0'));
    member.size = info.uncompressed_size;
    if (requireInesName && !HasInesExtension(member.name)) return ZipMemberStatus::NotInes;
    if (member.size > kMaxZipMemberSize) return ZipMemberStatus::TooLarge;

    member.bytes.assign((member.size + 3) & ~uint64_t{3}, 0);
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return ZipMemberStatus::Read;
    bool readFailed = false;
    while (member.bytesRead < member.size) {
        const uint64_t want = std::min<uint64_t>(member.size - member.bytesRead, 1u << 30);
        const int got = unzReadCurrentFile(archive.get(), member.bytes.data() + member.bytesRead,
                                           static_cast<unsigned>(want));
        if (got <= 0) {
            readFailed = got < 0;
            break;
        }
        member.bytesRead += static_cast<uint64_t>(got);
    }
    // Closing checks the member's CRC once all of it has been read.
    const int closed = unzCloseCurrentFile(archive.get());
    member.complete = !readFailed && member.bytesRead == member.size && closed == UNZ_OK;
    return ZipMemberStatus::Read;
}

}  // namespace tarvelin
