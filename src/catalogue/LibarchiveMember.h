// An archive member read through libarchive: a 7z archive's first member, and the members of a zip
// archive that are compressed with another method than deflate or store (BZip2, LZMA, XZ, Zstandard,
// PPMd). Directories are passed over. libarchive checks the member's CRC itself and reports a mismatch
// as a warning with the member's last bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

struct archive;

namespace tarvelin {

enum class LibarchiveFormat { Zip, SevenZip };

class LibarchiveMember {
public:
    LibarchiveMember(const std::string& path, LibarchiveFormat format);
    ~LibarchiveMember();
    LibarchiveMember(const LibarchiveMember&) = delete;
    LibarchiveMember& operator=(const LibarchiveMember&) = delete;

    bool IsOpen() const { return opened_; }

    struct Found {
        std::string name;  // UTF-8
        bool sized = false;
        uint64_t size = 0;
    };
    // Moves to the first entry that is no directory; false when there is none or the header cannot
    // be read.
    bool MoveToFile(Found& found);

    // Up to room.size() bytes; 0 at the member's end, negative on an error.
    int64_t Read(std::span<uint8_t> room);
    // Reads to the end when the member's last block is still to come; true when the bytes read
    // passed libarchive's own checks.
    bool Finish();
    // libarchive's reason for a failed read: an unsupported method names itself.
    const std::string& Error() const { return error_; }

private:
    bool NextBlock();
    static std::ptrdiff_t ReadFile(archive*, void* data, const void** buffer);
    static int64_t SeekFile(archive*, void* data, int64_t offset, int whence);
    static int64_t SkipFile(archive*, void* data, int64_t request);

    std::FILE* file_ = nullptr;
    archive* archive_ = nullptr;
    bool opened_ = false;
    std::vector<uint8_t> input_ = std::vector<uint8_t>(std::size_t{1} << 16);
    const uint8_t* block_ = nullptr;
    std::size_t left_ = 0;
    bool ended_ = false, failed_ = false, badCrc_ = false;
    std::string error_;
};

}  // namespace tarvelin
