// Reads the first member of an archive into memory: the scan identifies a zipped ROM from it and the
// writer copies it into the menu ROM. A path whose name ends in ".7z" (any letter case) is read as a
// 7z archive, any other as a zip archive; both by the same rules. Damaged, truncated or encrypted
// archives are reported by the result, never by a crash or an allocation of whatever size a damaged
// header claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/DecodeBudget.h"
#include "catalogue/RomIdentity.h"

namespace tarvelin {

// Twice what a GBA cartridge can address: no NES ROM comes near it, so a larger member is refused
// before anything is allocated for it.
inline constexpr uint64_t kMaxZipMemberSize = kMaxRomSize;

// Deflated zip members up to this size are inflated in one step with libdeflate, several times faster
// than zlib's stream; larger ones are streamed through the caller's buffer, so that memory stays
// bounded whatever an archive declares.
inline constexpr uint64_t kWholeInflateMax = uint64_t{4} << 20;

// How a member may be inflated: the one step where it is modest, or always piece by piece with zlib.
// Both give the same bytes and the same result for any archive; the choice is only there to check so.
enum class InflateWay { WholeWhenModest, PieceByPiece };

// The longest member name that is looked at; a longer one is judged by its first 255 bytes.
inline constexpr std::size_t kZipMemberNameMax = 255;

enum class ZipMemberStatus {
    Read,               // the member was opened and read (see ZipMember::complete)
    NotArchive,         // the file cannot be opened as a zip archive
    NoMemberInfo,       // the archive has no readable first member
    NotInes,            // the first member's name does not end in ".nes" (only when asked to check it)
    TooLarge,           // the member is larger than the size asked for (at most kMaxZipMemberSize)
    Encrypted,          // the member, or a 7z archive's header, is encrypted
    UnsupportedMethod,  // the member's compression method (ZipMember::method) cannot be decoded
    TooManyMembers,     // the archive declares more files (ZipMember::declaredMembers) than any ROM archive
    TooMuchMemory,      // decoding would take more memory (ZipMember::memoryNeeded) than a reader may
};

struct ZipMember {
    std::string name;            // the member's name, folder part included, at most kZipMemberNameMax bytes
    uint64_t size = 0;           // the member's uncompressed size as the archive declares it
    uint32_t crc = 0;            // and its CRC-32
    std::vector<uint8_t> bytes;  // size bytes rounded up to a multiple of 4; what was not read stays 0
    uint64_t bytesRead = 0;      // how many bytes the member actually gave
    bool complete = false;       // all size bytes were read and the member's CRC (7z: where kept) matched
    bool crcMismatch = false;    // all size bytes were read, but they do not match the member's CRC
    std::string method;          // a method that cannot be decoded: "9" for a zip, "Deflate64" for a 7z
    uint64_t declaredMembers = 0;
    uint64_t memoryNeeded = 0;
};

// Reads the first member of the archive at path into member; a directory is no member, and the first
// file after it counts. With requireInesName, a first member whose name does not end in ".nes" (any
// letter case) is not read; nor is one larger than maxSize. Decoding takes its memory from budget, or
// from a budget of its own without one.
ZipMemberStatus ReadFirstZipMember(const std::string& path, bool requireInesName, ZipMember& member,
                                   uint64_t maxSize = kMaxZipMemberSize, InflateWay way = InflateWay::WholeWhenModest,
                                   DecodeBudget* budget = nullptr);

// The same without holding the member: it is inflated through buffer, each piece handed to onBytes
// in order, so that memory stays at the buffer's size however large the member is. A member of up to
// kWholeInflateMax that can be inflated in one step is, in buffer grown to hold it and its compressed
// bytes, and handed over whole. member.bytes stays empty.
ZipMemberStatus StreamFirstZipMember(const std::string& path, bool requireInesName, std::vector<uint8_t>& buffer,
                                     const std::function<void(std::span<const uint8_t>)>& onBytes, ZipMember& member,
                                     InflateWay way = InflateWay::WholeWhenModest, DecodeBudget* budget = nullptr);

// True when the part of name from its last '.' on is ".nes" in any letter case.
bool HasInesExtension(const std::string& name);

// True when the part of name from its last '.' on is ".7z" in any letter case.
bool HasSevenZipExtension(const std::string& name);

}  // namespace tarvelin
