// What a 7z archive's header declares, read before libarchive is given the archive: how many files,
// whether the header or the first member is encrypted, the methods of the first member's folder, and
// the memory that decoding them takes. libarchive allocates by the header's counts and the methods'
// declared models, dictionaries and side streams as they stand, so a few kilobytes of header can
// cost gigabytes; they are judged here first.
//
//   DecodeBudget budget;
//   const SevenZipLayout layout = InspectSevenZip(readAt, fileLength, budget);
//   if (layout.verdict == SevenZipVerdict::Readable) ... take layout.memory from budget, then decode ...
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "catalogue/DecodeBudget.h"

namespace tarvelin {

// More files than any ROM archive holds; a header that declares more is refused, since each costs
// the reader memory before a byte is decoded.
inline constexpr uint64_t kMaxArchiveMembers = 65536;

enum class SevenZipVerdict {
    Readable,           // memory: what decoding the first member takes
    NotArchive,         // no 7z signature header
    Damaged,            // the header cannot be read
    Encrypted,          // the header or the first member is encrypted
    UnsupportedMethod,  // method: the first member's method that cannot be decoded
    TooManyMembers,     // members: the count declared
    TooMuchMemory,      // memory: what the header or the first member's methods declare they need
};

struct SevenZipLayout {
    SevenZipVerdict verdict = SevenZipVerdict::NotArchive;
    uint64_t members = 0;
    std::string method;
    uint64_t memory = 0;
};

// Reads bytes.size() bytes at offset; false when the archive has fewer there.
using ArchiveReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> bytes)>;

// The reads of an archive held in memory.
ArchiveReadAt ReadAtBytes(std::span<const uint8_t> bytes);

// Judges the archive of length bytes. An encoded (compressed) header is decoded here, with memory
// taken from budget while it is.
SevenZipLayout InspectSevenZip(const ArchiveReadAt& readAt, uint64_t length, DecodeBudget& budget);

// The name of a 7z method for a report: "Deflate64", "ARM64", or its id in hexadecimal.
std::string SevenZipMethodName(uint64_t id);

}  // namespace tarvelin
