// A ROM with its patch beside it, as the scan identifies it and the writer copies it: the ROM's image
// (a plain file, or an archive's first member) read whole and patched in memory. The ROM file and the
// patch file stay as they are.
#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "catalogue/DecodeBudget.h"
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

// What patching a ROM holds: the patched image, and at the peak of the work the patch, the ROM (twice
// while a plain one is read) and that image. Reckoned from the files' sizes, an archive's declared
// member size and the patch's header, before anything is read whole.
struct PatchedRomMemory {
    uint64_t image = 0;
    uint64_t peak = 0;
};
PatchedRomMemory PatchedRomMemoryOf(const std::string& romPath, const std::string& patchPath);

// Reads the ROM at romPath (an archive unless its name ends in ".nes") and applies the patch at
// patchPath, whose name gives its format.
PatchedRom ReadPatchedRom(const std::string& romPath, const std::string& patchPath);

// ReadPatchedRom with what it holds taken from budget first (PatchedRomMemoryOf's peak), the patched
// image handed to use and let go before the memory goes back: however many threads patch at once,
// they hold no more than the budget (one alone may take more, and then runs alone). The result
// holds no image. Each thread's allocator keeps the largest memory that thread freed, so large
// patched ROMs are best patched on one thread.
PatchedRom UsePatchedRom(const std::string& romPath, const std::string& patchPath, DecodeBudget& budget,
                         const std::function<void(std::span<const uint8_t>)>& use);

// Why a patch beside a ROM was not applied, as the scan keeps it and app/ScanReport words it.
enum class PatchRefusal : uint8_t {
    None,             // applied, or there is no patch
    RomUnreadable,    // the ROM cannot be read whole, so the patch was not tried
    PatchUnreadable,  // the patch file cannot be read
    NotAPatch,        // the PatchStatus that ApplyPatch gave, from here to PatchFileTooLarge
    Truncated,
    RecordPastEnd,
    SourceMismatch,
    TargetMismatch,
    PatchCrcMismatch,
    TooLarge,
    PatchFileTooLarge,
    AnotherTaken,  // the ROM takes another of the patches beside it, which comes first
};

// The refusal of a patching: None when the ROM was patched.
PatchRefusal RefusalOf(const PatchedRom& rom);

}  // namespace tarvelin
