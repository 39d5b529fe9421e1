/*
 * Serves the first file of a 7z archive in two passes over the same path: the header is judged
 * through plain file reads, then libarchive opens the archive afresh and decodes. Describe does
 * all the preparation, taking memory from the budget before the reader exists and leaving that
 * reader placed at the file. Read and Close go straight to the reader, so they may be called only
 * after Describe has returned Read.
 */
#include "catalogue/SevenZipMember.h"

#include <cstdio>
#include <optional>

#include "catalogue/LibarchiveMember.h"
#include "catalogue/SevenZipHeader.h"
#include "common/FileProbe.h"

namespace tarvelin {

namespace {

class SevenZipSource final : public FirstMemberSource {
public:
    SevenZipSource(const std::string& path, DecodeBudget& budget) : path_(path), budget_(budget) {}

    ZipMemberStatus Describe(ZipMember& member) override {
        if (const ZipMemberStatus judged = Judge(member); judged != ZipMemberStatus::Read) return judged;
        reader_.emplace(path_, LibarchiveFormat::SevenZip);
        LibarchiveMember::Found found;
        if (!reader_->IsOpen()) return ZipMemberStatus::NotArchive;
        // No first file (an empty archive) or a header that cannot be read: as a zip's.
        if (!reader_->MoveToFile(found)) return ZipMemberStatus::NoMemberInfo;
        member.name = found.name;
        if (!found.sized) return ZipMemberStatus::NoMemberInfo;
        member.size = found.size;
        return ZipMemberStatus::Read;
    }

    bool Open() override { return true; }
    int64_t Read(std::span<uint8_t> room) override { return reader_->Read(room); }
    // The CRC argument is unused; the outcome is whatever the reader's Finish reports.
    bool Close(uint32_t) override { return reader_->Finish(); }

private:
    // The header's verdict, and the memory that reading the member takes, held until it is read.
    ZipMemberStatus Judge(ZipMember& member) {
        std::FILE* file = OpenRegularFileForReading(path_);
        if (!file) return ZipMemberStatus::NotArchive;
        // A length that cannot be had counts as 0, so every read of one byte or more is refused
        // below.
        const uint64_t length = OpenFileLength(file).value_or(0);
        const ArchiveReadAt readAt = [&](uint64_t offset, std::span<uint8_t> bytes) {
            // Testing offset first keeps length - offset from wrapping. In a 100-byte file, 8
            // bytes at 96 are refused, since only 4 remain.
            return offset <= length && bytes.size() <= length - offset &&
                   fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                   std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        };
        const SevenZipLayout layout = InspectSevenZip(readAt, length, budget_);
        std::fclose(file);
        // Copied before the verdict is looked at, so that a refusal carries these values too.
        member.method = layout.method;
        member.declaredMembers = layout.members;
        member.memoryNeeded = layout.memory;
        switch (layout.verdict) {
            case SevenZipVerdict::Readable: break;
            case SevenZipVerdict::NotArchive: return ZipMemberStatus::NotArchive;
            case SevenZipVerdict::Damaged: return ZipMemberStatus::NoMemberInfo;
            case SevenZipVerdict::Encrypted: return ZipMemberStatus::Encrypted;
            case SevenZipVerdict::UnsupportedMethod: return ZipMemberStatus::UnsupportedMethod;
            case SevenZipVerdict::TooManyMembers: return ZipMemberStatus::TooManyMembers;
            case SevenZipVerdict::TooMuchMemory: return ZipMemberStatus::TooMuchMemory;
        }
        // A readable header is not enough: without the lease the archive is refused before
        // libarchive opens it.
        lease_ = budget_.Take(layout.memory);
        return lease_ ? ZipMemberStatus::Read : ZipMemberStatus::TooMuchMemory;
    }

    std::string path_;
    // Held by reference, so the budget must outlive this source.
    DecodeBudget& budget_;
    std::optional<DecodeBudget::Lease> lease_;
    // Declared after the lease, so that the reader's memory goes before the lease does.
    std::optional<LibarchiveMember> reader_;
};

}  // namespace

std::unique_ptr<FirstMemberSource> OpenSevenZipArchive(const std::string& path, DecodeBudget& budget) {
    return std::make_unique<SevenZipSource>(path, budget);
}

}  // namespace tarvelin
