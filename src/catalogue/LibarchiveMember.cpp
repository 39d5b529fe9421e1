#include "catalogue/LibarchiveMember.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>

#include "catalogue/ZipMember.h"
#include "common/FileProbe.h"

namespace tarvelin {

namespace {

// Entries passed over before the first file: more than any archive's directories.
constexpr int kMaxEntriesPassed = 65536;

}  // namespace

LibarchiveMember::LibarchiveMember(const std::string& path, LibarchiveFormat format) {
    // Opened by the file probe, so that a FIFO or a device never blocks the scan.
    file_ = OpenRegularFileForReading(path);
    if (!file_) return;
    archive_ = archive_read_new();
    if (!archive_) return;
    if (format == LibarchiveFormat::SevenZip) {
        archive_read_support_format_7zip(archive_);
    } else {
        // The central directory's view, as minizip has it.
        archive_read_support_format_zip_seekable(archive_);
    }
    archive_read_set_callback_data(archive_, this);
    archive_read_set_read_callback(archive_, &LibarchiveMember::ReadFile);
    archive_read_set_seek_callback(archive_, &LibarchiveMember::SeekFile);
    archive_read_set_skip_callback(archive_, &LibarchiveMember::SkipFile);
    opened_ = archive_read_open1(archive_) == ARCHIVE_OK;
}

LibarchiveMember::~LibarchiveMember() {
    if (archive_) archive_read_free(archive_);
    if (file_) std::fclose(file_);
}

bool LibarchiveMember::MoveToFile(Found& found) {
    if (!opened_) return false;
    for (int passed = 0; passed < kMaxEntriesPassed; ++passed) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(archive_, &entry);
        if (header != ARCHIVE_OK && header != ARCHIVE_WARN) return false;
        // Names are kept in UTF-16 by 7z; the UTF-8 form does not hang on the locale.
        const char* text = archive_entry_pathname_utf8(entry);
        if (!text) text = archive_entry_pathname(entry);
        found.name = text ? std::string(text, strnlen(text, kZipMemberNameMax)) : std::string();
        if (archive_entry_filetype(entry) == AE_IFDIR) continue;
        found.sized = archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0;
        found.size = found.sized ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
        return true;
    }
    return false;
}

int64_t LibarchiveMember::Read(std::span<uint8_t> room) {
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
bool LibarchiveMember::Finish() {
    if (left_ == 0 && !ended_ && !failed_) NextBlock();
    return !failed_ && !badCrc_;
}

bool LibarchiveMember::NextBlock() {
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
        const char* why = archive_error_string(archive_);
        error_ = why ? why : "";
        return false;
    }
    block_ = static_cast<const uint8_t*>(block);
    left_ = size;
    return true;
}

std::ptrdiff_t LibarchiveMember::ReadFile(archive*, void* data, const void** buffer) {
    auto* self = static_cast<LibarchiveMember*>(data);
    *buffer = self->input_.data();
    const std::size_t got = std::fread(self->input_.data(), 1, self->input_.size(), self->file_);
    return got > 0 || !std::ferror(self->file_) ? static_cast<long>(got) : ARCHIVE_FATAL;
}

int64_t LibarchiveMember::SeekFile(archive*, void* data, int64_t offset, int whence) {
    auto* self = static_cast<LibarchiveMember*>(data);
    if (fseeko(self->file_, static_cast<off_t>(offset), whence) != 0) return ARCHIVE_FATAL;
    return ftello(self->file_);
}

int64_t LibarchiveMember::SkipFile(archive*, void* data, int64_t request) {
    auto* self = static_cast<LibarchiveMember*>(data);
    const off_t from = ftello(self->file_);
    if (from < 0 || fseeko(self->file_, static_cast<off_t>(request), SEEK_CUR) != 0) return 0;
    return ftello(self->file_) - from;
}

}  // namespace tarvelin
