// The 7z reader on libarchive. libarchive checks a 7z member's CRC itself and reports a mismatch as
// a warning with the member's last bytes, so the rules see it as the format's own check.
#include "catalogue/SevenZipMember.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/FileProbe.h"

namespace tarvelin {

namespace {

class SevenZipSource final : public FirstMemberSource {
public:
    explicit SevenZipSource(const std::string& path) {
        // Opened by the file probe, so that a FIFO or a device never blocks the scan.
        file_ = OpenRegularFileForReading(path);
        if (!file_) return;
        archive_ = archive_read_new();
        if (!archive_) return;
        archive_read_support_format_7zip(archive_);
        archive_read_set_callback_data(archive_, this);
        archive_read_set_read_callback(archive_, &SevenZipSource::ReadFile);
        archive_read_set_seek_callback(archive_, &SevenZipSource::SeekFile);
        archive_read_set_skip_callback(archive_, &SevenZipSource::SkipFile);
        opened_ = archive_read_open1(archive_) == ARCHIVE_OK;
    }
    ~SevenZipSource() override {
        if (archive_) archive_read_free(archive_);
        if (file_) std::fclose(file_);
    }
    SevenZipSource(const SevenZipSource&) = delete;
    SevenZipSource& operator=(const SevenZipSource&) = delete;

    ZipMemberStatus Describe(ZipMember& member) override {
        if (!opened_) return ZipMemberStatus::NotArchive;
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(archive_, &entry);
        // No first member (an empty archive) or a header that cannot be read: as a zip's.
        if (header != ARCHIVE_OK && header != ARCHIVE_WARN) return ZipMemberStatus::NoMemberInfo;
        // 7z keeps names in UTF-16; the UTF-8 form does not hang on the locale.
        const char* name = archive_entry_pathname_utf8(entry);
        if (!name) name = archive_entry_pathname(entry);
        if (name) member.name.assign(name, strnlen(name, kZipMemberNameMax));
        if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0) return ZipMemberStatus::NoMemberInfo;
        member.size = static_cast<uint64_t>(archive_entry_size(entry));
        return ZipMemberStatus::Read;
    }

    bool Open() override { return true; }

    int64_t Read(std::span<uint8_t> room) override {
        std::size_t given = 0;
        while (given < room.size()) {
            if (left_ == 0 && !NextBlock()) break;
            const std::size_t n = std::min(left_, room.size() - given);
            std::memcpy(room.data() + given, block_, n);
            block_ += n;
            left_ -= n;
            given += n;
        }
        return given > 0 || !failed_ ? static_cast<int64_t>(given) : -1;
    }

    // The member's CRC is checked as its last block is read; a member read to its declared size has
    // given that block, else the next read gives the end and the check.
    bool Close(uint32_t) override {
        if (left_ == 0 && !ended_ && !failed_) NextBlock();
        return !failed_ && !badCrc_;
    }

private:
    bool NextBlock() {
        if (ended_ || failed_) return false;
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(archive_, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            ended_ = true;
            return false;
        }
        if (status == ARCHIVE_WARN) badCrc_ = true;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            failed_ = true;
            return false;
        }
        block_ = static_cast<const uint8_t*>(block);
        left_ = size;
        return true;
    }

    static la_ssize_t ReadFile(archive*, void* data, const void** buffer) {
        auto* self = static_cast<SevenZipSource*>(data);
        *buffer = self->input_.data();
        const std::size_t got = std::fread(self->input_.data(), 1, self->input_.size(), self->file_);
        return got > 0 || !std::ferror(self->file_) ? static_cast<la_ssize_t>(got) : ARCHIVE_FATAL;
    }
    static la_int64_t SeekFile(archive*, void* data, la_int64_t offset, int whence) {
        auto* self = static_cast<SevenZipSource*>(data);
        if (fseeko(self->file_, static_cast<off_t>(offset), whence) != 0) return ARCHIVE_FATAL;
        return ftello(self->file_);
    }
    static la_int64_t SkipFile(archive*, void* data, la_int64_t request) {
        auto* self = static_cast<SevenZipSource*>(data);
        const off_t from = ftello(self->file_);
        if (from < 0 || fseeko(self->file_, static_cast<off_t>(request), SEEK_CUR) != 0) return 0;
        return ftello(self->file_) - from;
    }

    std::FILE* file_ = nullptr;
    archive* archive_ = nullptr;
    bool opened_ = false;
    std::vector<uint8_t> input_ = std::vector<uint8_t>(std::size_t{1} << 16);
    const uint8_t* block_ = nullptr;
    std::size_t left_ = 0;
    bool ended_ = false, failed_ = false, badCrc_ = false;
};

}  // namespace

std::unique_ptr<FirstMemberSource> OpenSevenZipArchive(const std::string& path) {
    return std::make_unique<SevenZipSource>(path);
}

}  // namespace tarvelin
