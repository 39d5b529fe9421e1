/*
 * Reads a ROM and its patch whole, applies the patch in memory and turns a failure into the reason
 * that the scan reports. PatchedRomMemoryOf reckons the cost from sizes and the patch's first
 * bytes; UsePatchedRom takes that much from the budget before ReadPatchedRom does the work. A
 * plain ROM and an archive's first member become the same kind of byte vector, so the patching
 * itself has one path.
 */
#include "catalogue/PatchedRom.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/ZipMember.h"
#include "common/FileProbe.h"

namespace tarvelin {

namespace {

// Only a dot after the last slash starts an extension: "Hacks/Quest.nes" gives "Hacks/Quest",
// while "v1.0/Quest" stays whole.
std::string BaseName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name : name.substr(0, dot);
}

// The ROM's bytes as the scan reads them: the whole plain file, or the first member at its length.
std::optional<std::vector<uint8_t>> ReadRomBytes(const std::string& path) {
    if (!HasInesExtension(path)) {
        ZipMember member;
        if (ReadFirstZipMember(path, false, member, kMaxRomSize) != ZipMemberStatus::Read || !member.complete)
            return std::nullopt;
        member.bytes.resize(member.size);
        // The move has to be spelled out: a field of a local is otherwise copied into the result.
        return std::move(member.bytes);
    }
    const auto text = ReadWholeFile(path, kMaxRomSize);
    if (!text) return std::nullopt;
    // Text and copy exist together here, which is why PatchedRomMemoryOf counts a plain ROM twice.
    return std::vector<uint8_t>(text->begin(), text->end());
}

}  // namespace

// The scan applies the first name and reports the rest as passed over, so the order matters. Names
// of one format that differ in letter case follow in byte order: "Quest.IPS" before "Quest.ips".
std::vector<std::string> PatchesBeside(const std::string& romName, const std::set<std::string>& namesInFolder) {
    const std::string base = BaseName(romName);
    std::vector<std::string> patches;
    for (PatchFormat format : kPatchPreference) {
        // The base name as it is, the extension in any letter case: the names are sorted, so the ones
        // that begin with base + "." follow each other.
        for (auto it = namesInFolder.lower_bound(base + "."); it != namesInFolder.end() && it->starts_with(base + ".");
             ++it)
            if (it->size() == base.size() + 4 && PatchFormatOfName(*it) == format) patches.push_back(*it);
    }
    return patches;
}

PatchedRomMemory PatchedRomMemoryOf(const std::string& romPath, const std::string& patchPath) {
    const bool plain = HasInesExtension(romPath);
    uint64_t rom = 0;
    if (plain) {
        // A file that cannot be measured counts as 0, and the cap matches the one that the read
        // keeps.
        rom = std::min(RegularFileLength(romPath).value_or(0), kMaxRomSize);
    } else {
        // Asked for no bytes at all, the archive only tells the member's size.
        ZipMember member;
        (void)ReadFirstZipMember(romPath, false, member, 0);
        rom = std::min(member.size, kMaxRomSize);
    }
    const uint64_t patch = std::min(RegularFileLength(patchPath).value_or(0), kMaxPatchFileSize);
    std::vector<uint8_t> head(32);
    if (std::FILE* file = OpenRegularFileForReading(patchPath)) {
        // A patch shorter than 32 bytes leaves head at its real length, so no padding passes for
        // header bytes.
        head.resize(std::fread(head.data(), 1, head.size(), file));
        std::fclose(file);
    } else {
        head.clear();
    }
    const auto format = PatchFormatOfName(patchPath);
    PatchedRomMemory memory;
    memory.image = format ? PatchedImageBound(*format, head, rom) : 0;
    // For a plain 1 MiB ROM, a 10 KiB patch and a 1 MiB image: 3 MiB + 10 KiB.
    memory.peak = patch + (plain ? 2 * rom : rom) + memory.image;
    return memory;
}

PatchedRom ReadPatchedRom(const std::string& romPath, const std::string& patchPath) {
    PatchedRom rom;
    const auto format = PatchFormatOfName(patchPath);
    const auto patch = ReadWholeFile(patchPath, kMaxPatchFileSize);
    // The patch is judged before the ROM is read, so when both are unreadable the result is
    // PatchUnreadable.
    if (!format || !patch) {
        rom.status = PatchedRomStatus::PatchUnreadable;
        return rom;
    }
    const auto source = ReadRomBytes(romPath);
    if (!source) {
        rom.status = PatchedRomStatus::RomUnreadable;
        return rom;
    }
    const std::span<const uint8_t> patchBytes(reinterpret_cast<const uint8_t*>(patch->data()), patch->size());
    PatchResult result = ApplyPatch(*format, *source, patchBytes);
    // Set only once ApplyPatch has run; the earlier returns leave the default NotAPatch, so status
    // must be looked at first.
    rom.patchStatus = result.status;
    if (result.status != PatchStatus::Applied) {
        rom.status = PatchedRomStatus::NotApplied;
        return rom;
    }
    rom.status = PatchedRomStatus::Patched;
    rom.image = std::move(result.image);
    return rom;
}

PatchedRom UsePatchedRom(const std::string& romPath, const std::string& patchPath, DecodeBudget& budget,
                         const std::function<void(std::span<const uint8_t>)>& use) {
    // The lease needs a name: a temporary would end with this statement, before the work it
    // covers.
    const DecodeBudget::Lease lease = budget.TakeAtMost(PatchedRomMemoryOf(romPath, patchPath).peak);
    PatchedRom rom = ReadPatchedRom(romPath, patchPath);
    // The span is valid only during this call; use must copy what it wants to keep.
    if (rom.status == PatchedRomStatus::Patched) use(rom.image);
    rom.image = {};
    return rom;
}

PatchRefusal RefusalOf(const PatchedRom& rom) {
    switch (rom.status) {
        case PatchedRomStatus::Patched: return PatchRefusal::None;
        case PatchedRomStatus::RomUnreadable: return PatchRefusal::RomUnreadable;
        case PatchedRomStatus::PatchUnreadable: return PatchRefusal::PatchUnreadable;
        case PatchedRomStatus::NotApplied: break;
    }
    // Only NotApplied gets here, the one status for which patchStatus holds ApplyPatch's answer.
    switch (rom.patchStatus) {
        case PatchStatus::Applied: return PatchRefusal::None;
        case PatchStatus::NotAPatch: return PatchRefusal::NotAPatch;
        case PatchStatus::Truncated: return PatchRefusal::Truncated;
        case PatchStatus::RecordPastEnd: return PatchRefusal::RecordPastEnd;
        case PatchStatus::SourceMismatch: return PatchRefusal::SourceMismatch;
        case PatchStatus::TargetMismatch: return PatchRefusal::TargetMismatch;
        case PatchStatus::PatchCrcMismatch: return PatchRefusal::PatchCrcMismatch;
        case PatchStatus::TooLarge: return PatchRefusal::TooLarge;
        case PatchStatus::PatchFileTooLarge: return PatchRefusal::PatchFileTooLarge;
    }
    return PatchRefusal::NotAPatch;
}

}  // namespace tarvelin
