// One archive format's way to its first member, as the member rules of ZipMember.h take it: the zip
// reader and the 7z reader each give one, and every member, whatever its format, is then judged and
// read by the same function (its name, the size caps, the read bounded by the declared size).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "catalogue/ZipMember.h"

namespace tarvelin {

class FirstMemberSource {
public:
    virtual ~FirstMemberSource() = default;

    // The first member's name, declared size and, where the format keeps one, its CRC-32; NotArchive
    // or NoMemberInfo when the archive gives none.
    virtual ZipMemberStatus Describe(ZipMember& member) = 0;

    // How many bytes of scratch room a read of the whole member in one step needs (its compressed
    // bytes), or nothing when this member is only read piece by piece.
    virtual std::optional<uint64_t> WholeReadScratch(const ZipMember&) { return std::nullopt; }
    // Reads all of the member's declared bytes into out in one step; false when that failed in any
    // way, after which the member is read piece by piece from the start as though this was never tried.
    virtual bool ReadWhole(std::span<uint8_t> /*out*/, std::span<uint8_t> /*scratch*/) { return false; }

    // Piece by piece: Open, then Read until the declared size or an end, then Close.
    virtual bool Open() = 0;
    // Up to room.size() bytes; 0 at the member's end, negative on an error.
    virtual int64_t Read(std::span<uint8_t> room) = 0;
    // True when the format's own check of the bytes read (crc is their CRC-32) passed.
    virtual bool Close(uint32_t crc) = 0;
};

}  // namespace tarvelin
