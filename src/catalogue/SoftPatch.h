// Applies the IPS, BPS and UPS patches that sit beside a ROM under its base name, as emulators do
// when they load a ROM: the ROM file stays as it is, and the patched image is what the catalogue
// identifies and the menu ROM holds. A patch is applied whole or not at all: every check (its
// length, its CRCs, each record's bounds) passes before the image is given back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/RomIdentity.h"

namespace tarvelin {

enum class PatchFormat { Bps, Ips, Ups };

// The patch extensions in the order of preference where a ROM has several patches beside it.
inline constexpr PatchFormat kPatchPreference[] = {PatchFormat::Bps, PatchFormat::Ips, PatchFormat::Ups};

// ".bps", ".ips" or ".ups".
std::string_view PatchExtension(PatchFormat format);

// The format of a file name that ends in a patch extension (any letter case).
std::optional<PatchFormat> PatchFormatOfName(std::string_view name);

// The largest patch file read: a patch that rebuilds a whole image of kMaxRomSize still fits.
inline constexpr uint64_t kMaxPatchFileSize = kMaxRomSize + (uint64_t{1} << 20);

enum class [[nodiscard]] PatchStatus{
    Applied,
    NotAPatch,          // the file does not begin with its format's magic
    Truncated,          // a record or the footer runs past the end of the patch
    RecordPastEnd,      // a record reads or copies past the end of the source or the target
    SourceMismatch,     // the source's size or CRC-32 is not the one the patch was made for
    TargetMismatch,     // the patched image's CRC-32 or size is not the one the patch names
    PatchCrcMismatch,   // the patch's own CRC-32 does not match its bytes
    TooLarge,           // the patched image would be larger than the largest ROM taken
    PatchFileTooLarge,  // the patch file itself is larger than any patch of a ROM
};

struct PatchResult {
    PatchStatus status = PatchStatus::NotAPatch;
    std::vector<uint8_t> image;  // the patched image when status is Applied, else empty
};

// The most bytes that applying a patch whose file begins with head (its first 32 bytes suffice) to a
// source of sourceSize bytes can give, from what its header declares; at most kMaxRomSize. What the
// patch then holds and gives is bounded by it, so that a reader can take its memory beforehand.
uint64_t PatchedImageBound(PatchFormat format, std::span<const uint8_t> head, uint64_t sourceSize);

// Applies patch to source. The image never grows past maxSize. A UPS patch applies both ways: to
// the ROM it was made from, giving its target, and to that target, giving the ROM back.
PatchResult ApplyPatch(PatchFormat format, std::span<const uint8_t> source, std::span<const uint8_t> patch,
                       uint64_t maxSize = kMaxRomSize);

}  // namespace tarvelin
