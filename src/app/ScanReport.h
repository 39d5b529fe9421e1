// What the last scan set aside or marked, as the window's "files not taken" and `list --report` tell
// it: the files not taken and why, the files that are no ROM (in the list, marked "[not]"), the exact
// copies (marked "[dup]"), the patched ROMs that came out larger than their headers say and the
// folders below the ROM path that were not scanned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/AppState.h"

namespace tarvelin {

// Why a file gave no entry, as a short text: "past the 4096 files that the list holds", "cannot be
// read", ...
std::string NotTakenText(NotTakenReason why);
// The same with its detail where the reason has one: "compression method 9 is not supported",
// "patch not applied: truncated patch".
std::string NotTakenText(const NotTakenFile& file);

// Why a patch was not applied, as that text ends: "truncated patch", "the ROM takes Quest (J).ips"
// (taken, the name of the patch taken).
std::string PatchRefusalText(PatchRefusal refusal, std::string_view taken = {});

struct ExactCopy {
    int index;  // the copy, a catalogue index
    int first;  // the first entry of its CRC

    bool operator==(const ExactCopy&) const = default;
};

struct ScanReport {
    std::vector<NotTakenFile> notTaken;
    std::vector<int> notRoms;  // catalogue indices
    std::vector<ExactCopy> copies;
    // Patched ROMs larger than their headers' PRG and CHR sizes say: a patch record far past the
    // ROM's end makes its image so, and the emulator reads none of what it adds.
    std::vector<int> pastHeader;  // catalogue indices
    int subfoldersNotScanned = 0;

    bool Empty() const {
        return notTaken.empty() && notRoms.empty() && copies.empty() && pastHeader.empty() && subfoldersNotScanned == 0;
    }
    bool operator==(const ScanReport&) const = default;
};

ScanReport ScanReportOf(const AppState& state);

// True for a patched entry whose image is larger than its iNES header's PRG and CHR sizes say.
bool PatchedPastHeader(const RomEntry& entry);

// The exact copies of the catalogue, each with the first entry of its CRC.
std::vector<ExactCopy> ExactCopiesOf(const RomCatalogue& catalogue);

// "2 files not taken, 1 file is no ROM, 3 exact copies, 1 patched ROM larger than its header says,
// 4 subfolders not scanned": its parts that are there.
std::string ScanReportSummary(const ScanReport& report);

// How many files were not taken because the list holds kMaxRoms ROMs.
std::size_t PastTheLimitCount(const ScanReport& report);

// The warning that a list of that many files is cut, for the command line: "104 files were not
// taken, past the 4096 files that the list holds (...)"; empty when none was.
std::string PastTheLimitWarning(const ScanReport& report);
inline constexpr std::string_view kPastTheLimitHint = "`tarvelin list --report` names them";

// A heading and a line a file for each part ("1 file not taken:", "notes.zip: not a zip archive"),
// and for the folders not scanned a line that ends with subfoldersHint, which names the setting that
// scans them as the face has it.
std::vector<std::string> ScanReportLines(const ScanReport& report, const RomCatalogue& catalogue,
                                         std::string_view subfoldersHint);

// The hints of the two faces.
inline constexpr std::string_view kSubfoldersHintWindow = "\"Scan Subfolders\" in the options scans them";
inline constexpr std::string_view kSubfoldersHintCommandLine = "`tarvelin set subfolders on` scans them";

}  // namespace tarvelin
