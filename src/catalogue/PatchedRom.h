// A ROM with its patch beside it, as the scan identifies it and the writer copies it: the ROM's image
// (a plain file, or an archive's first member) read whole and patched in memory. The ROM file and the
// patch file stay as they are.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "catalogue/SoftPatch.h"

namespace tarvelin {

// The patches beside a ROM file: the names among namesInFolder (the names of its folder, relative
// paths as the scan names ROMs) that are its base name with a patch extension in any letter case,
// in the order bps, ips, ups. "Quest (J).zip" has "Quest (J).ips"; "Quest (J).nes.ips" is no patch.
std::vector<std::string> PatchesBeside(const std::string& romName, const std::set<std::string>& namesInFolder);

enum class [[nodiscard]] PatchedRomStatus{
    Patched,
    RomUnreadable,    // the ROM, or its archive's first member, cannot be read whole
    PatchUnreadable,  // the patch file cannot be read, or is larger than any patch of a ROM
    NotApplied,       // the patch does not apply: see patchStatus
};

struct PatchedRom {
    PatchedRomStatus status = PatchedRomStatus::RomUnreadable;
    PatchStatus patchStatus = PatchStatus::NotAPatch;
    std::vector<uint8_t> image;  // the patched image when Patched
};

// Reads the ROM at romPath (an archive unless its name ends in ".nes") and applies the patch at
// patchPath, whose name gives its format.
PatchedRom ReadPatchedRom(const std::string& romPath, const std::string& patchPath);

// Why a patch was not applied, for the report of files not taken.
std::string Describe(const PatchedRom& rom);

}  // namespace tarvelin
