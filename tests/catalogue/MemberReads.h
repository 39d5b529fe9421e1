// Everything that one read of an archive's first member tells, its bytes included, so that two ways
// of reading one archive can be compared whole: the tests and the scan's fuzz target check with it
// that the one-step inflate gives what zlib's stream gives.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/ZipMember.h"

namespace tarvelin::testing {

struct MemberRead {
    ZipMemberStatus status = ZipMemberStatus::NotArchive;
    ZipMember member;
    std::vector<uint8_t> streamed;  // what a streamed read handed over, in order

    bool operator==(const MemberRead& other) const {
        const auto fields = [](const MemberRead& r) {
            return std::tie(r.status, r.member.name, r.member.size, r.member.crc, r.member.bytes, r.member.bytesRead,
                            r.member.complete, r.streamed);
        };
        return fields(*this) == fields(other);
    }
};

// Streamed through buffer, as the scan reads a member.
inline MemberRead StreamedMember(const std::string& path, InflateWay way, std::vector<uint8_t>& buffer) {
    MemberRead read;
    read.status = StreamFirstZipMember(
        path, true, buffer,
        [&](std::span<const uint8_t> bytes) { read.streamed.insert(read.streamed.end(), bytes.begin(), bytes.end()); },
        read.member, way);
    return read;
}

inline MemberRead StreamedMember(const std::string& path, InflateWay way, std::size_t bufferSize) {
    std::vector<uint8_t> buffer(bufferSize);
    return StreamedMember(path, way, buffer);
}

// Held whole, as the build reads a member.
inline MemberRead HeldMember(const std::string& path, InflateWay way) {
    MemberRead read;
    read.status = ReadFirstZipMember(path, true, read.member, kMaxZipMemberSize, way);
    return read;
}

// A failed comparison shows what was read, not the record's bytes.
inline void PrintTo(const MemberRead& r, std::ostream* out) {
    *out << "status " << static_cast<int>(r.status) << ", " << r.member.name << " of " << r.member.size << " crc "
         << r.member.crc << ", " << r.member.bytesRead << " read" << (r.member.complete ? " completely" : "") << ", "
         << r.member.bytes.size() << " held, " << r.streamed.size() << " streamed";
}

}  // namespace tarvelin::testing
