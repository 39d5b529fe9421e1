/*
 * Gathers what a scan left out or marked into a ScanReport and words it as a one-line summary, a
 * list of lines or a warning. ScanReportOf copies the not-taken records and notes the other
 * findings as catalogue indices; ScanReportSummary works from the report alone, while
 * ScanReportLines looks file names up through those indices. A report therefore belongs to the
 * catalogue order it was made from, and has to be made again after a move.
 */
#include "app/ScanReport.h"

#include <algorithm>
#include <unordered_map>

#include "catalogue/DecodeBudget.h"
#include "catalogue/PatchedRom.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/SevenZipHeader.h"
#include "catalogue/SoftPatch.h"
#include "common/Texts.h"

namespace tarvelin {

// The switch has no default, so a compiler that checks enum switches can point out a reason added
// without a text. Limits are put in from their constants, which keeps the wording in step with
// them.
std::string NotTakenText(NotTakenReason why) {
    switch (why) {
        case NotTakenReason::PastTheLimit: return "past the " + std::to_string(kMaxRoms) + " files that the list holds";
        case NotTakenReason::Unreadable: return "cannot be read";
        case NotTakenReason::TooLarge: return "larger than " + MebibytesText(kMaxRomSize);
        case NotTakenReason::NotAnArchive: return "not a zip archive";
        case NotTakenReason::NotA7zArchive: return "not a 7z archive";
        case NotTakenReason::DamagedArchive: return "damaged archive";
        case NotTakenReason::FirstMemberNotNes: return "the archive's first file is not a .nes file";
        case NotTakenReason::PatchNotApplied: return "patch not applied";
        case NotTakenReason::UnreadableFolder: return "the folder cannot be read";
        case NotTakenReason::Encrypted: return "encrypted";
        case NotTakenReason::UnsupportedMethod: return "its compression method is not supported";
        case NotTakenReason::CrcMismatch: return "damaged: CRC mismatch";
        case NotTakenReason::TooManyMembers: return "declares more files than an archive may hold";
        case NotTakenReason::TooMuchMemory: return "needs more memory to decode than an archive may take";
    }
    // Reached by a value outside the enumerators; without it the function would run off its end,
    // which is undefined behaviour.
    return "";
}

// The view taken is read for AnotherTaken alone and copied into the result, so it need not outlive
// the call.
std::string PatchRefusalText(PatchRefusal refusal, std::string_view taken) {
    switch (refusal) {
        case PatchRefusal::None: return "applied";
        case PatchRefusal::RomUnreadable: return "the rom cannot be read";
        case PatchRefusal::PatchUnreadable: return "patch cannot be read";
        case PatchRefusal::NotAPatch: return "not a patch";
        case PatchRefusal::Truncated: return "truncated patch";
        case PatchRefusal::RecordPastEnd: return "a patch record past the end";
        case PatchRefusal::SourceMismatch: return "patch made for another ROM: source CRC mismatch";
        case PatchRefusal::TargetMismatch: return "patch gives the wrong ROM: target CRC mismatch";
        case PatchRefusal::PatchCrcMismatch: return "damaged patch: CRC mismatch";
        case PatchRefusal::TooLarge: return "patched ROM larger than " + MebibytesText(kMaxRomSize);
        case PatchRefusal::PatchFileTooLarge: return "patch file larger than " + MebibytesText(kMaxPatchFileSize);
        case PatchRefusal::AnotherTaken: return "the ROM takes " + std::string(taken);
    }
    return "patch not applied";
}

std::string NotTakenText(const NotTakenFile& file) {
    std::string text = NotTakenText(file.why);
    // Comes before the test for an empty detail, since a refusal can do without one:
    // PatchNotApplied with Truncated gives "patch not applied: truncated patch" even then. With
    // None there is no refusal to name, and the general handling below applies.
    if (file.why == NotTakenReason::PatchNotApplied && file.patch != PatchRefusal::None)
        return text + ": " + PatchRefusalText(file.patch, file.detail);
    if (file.detail.empty()) return text;
    // Three reasons work the detail into a sentence of their own, so "9" with UnsupportedMethod
    // gives "compression method 9 is not supported"; the others append it after a colon.
    switch (file.why) {
        case NotTakenReason::UnsupportedMethod: return "compression method " + file.detail + " is not supported";
        case NotTakenReason::TooManyMembers:
            return "declares " + file.detail + " files, more than the " + std::to_string(kMaxArchiveMembers) +
                   " that an archive may hold";
        case NotTakenReason::TooMuchMemory:
            return "needs " + file.detail + " MiB to decode, more than the " + MebibytesText(kMaxDecodeNeed) +
                   " that an archive may take";
        default: return text + ": " + file.detail;
    }
}

ScanReport ScanReportOf(const AppState& state) {
    ScanReport report;
    report.notTaken = state.notTaken;
    for (int i = 0; i < state.catalogue.count(); ++i)
        if (state.catalogue.entries[i].notInes) report.notRoms.push_back(i);
    report.copies = ExactCopiesOf(state.catalogue);
    for (int i = 0; i < state.catalogue.count(); ++i)
        if (PatchedPastHeader(state.catalogue.entries[i])) report.pastHeader.push_back(i);
    report.subfoldersNotScanned = state.subfoldersNotScanned;
    return report;
}

bool PatchedPastHeader(const RomEntry& entry) {
    // Strictly larger: an image of exactly the size the header gives is not reported. An entry
    // without a patch file is not judged, however large it is.
    return !entry.patchFile.empty() && !entry.notInes && entry.defaults.size > RomImageSize(entry.headerLength);
}

namespace {

// Singular and plural differ at the end as well as in the noun, so both phrases are written out in
// full.
std::string PastHeaderText(std::size_t count) {
    return count == 1 ? "1 patched ROM larger than its header says"
                      : std::to_string(count) + " patched ROMs larger than their headers say";
}

}  // namespace

// Takes two passes, so that an original standing after its copy is found: with a copy at 0 and its
// original at 3, the first pass stores 3 for their CRC and the second gives {0, 3}. The result is
// in catalogue order.
std::vector<ExactCopy> ExactCopiesOf(const RomCatalogue& catalogue) {
    // The entry that is no copy of each CRC: a move may have put a copy before it since the scan.
    std::unordered_map<uint32_t, int> first;
    // emplace keeps what is already there, so of several unmarked entries with one CRC the lowest
    // index stands.
    for (int i = 0; i < catalogue.count(); ++i)
        if (!catalogue.entries[i].copy) first.emplace(catalogue.entries[i].crc, i);
    std::vector<ExactCopy> copies;
    for (int i = 0; i < catalogue.count(); ++i) {
        const RomEntry& entry = catalogue.entries[i];
        // A marked copy whose CRC has no unmarked entry is left out, as there is no index to pair
        // it with.
        if (const auto at = first.find(entry.crc); entry.copy && at != first.end()) copies.push_back({i, at->second});
    }
    return copies;
}

std::size_t PastTheLimitCount(const ScanReport& report) {
    return static_cast<std::size_t>(std::ranges::count_if(
        report.notTaken, [](const NotTakenFile& file) { return file.why == NotTakenReason::PastTheLimit; }));
}

std::string PastTheLimitWarning(const ScanReport& report) {
    const std::size_t past = PastTheLimitCount(report);
    // An empty text stands for no warning, so a caller can test the result itself.
    if (past == 0) return {};
    return CountOf(past, "file was", "files were") + " not taken, " + NotTakenText(NotTakenReason::PastTheLimit) +
           " (the first " + std::to_string(kMaxRoms) + " names in byte order); " + std::string(kPastTheLimitHint);
}

std::string ScanReportSummary(const ScanReport& report) {
    std::vector<std::string> parts;
    if (!report.notTaken.empty()) {
        std::string part = CountOf(report.notTaken.size(), "file", "files") + " not taken";
        // These files are part of the count before them, not added to it: 106 not taken, 104 of
        // them past the limit, reads "106 files not taken (104 past the 4096 files that the list
        // holds)".
        if (const std::size_t past = PastTheLimitCount(report); past > 0)
            part += " (" + std::to_string(past) + " " + NotTakenText(NotTakenReason::PastTheLimit) + ")";
        parts.push_back(std::move(part));
    }
    if (!report.notRoms.empty()) parts.push_back(CountOf(report.notRoms.size(), "file is", "files are") + " no ROM");
    if (!report.copies.empty()) parts.push_back(CountOf(report.copies.size(), "exact copy", "exact copies"));
    if (!report.pastHeader.empty()) parts.push_back(PastHeaderText(report.pastHeader.size()));
    if (report.subfoldersNotScanned > 0)
        parts.push_back(CountOf(static_cast<std::size_t>(report.subfoldersNotScanned), "subfolder", "subfolders") +
                        " not scanned");
    std::string summary;
    // Joined after the parts are known, so an absent one leaves no stray comma; with no parts the
    // summary is empty.
    for (const std::string& part : parts) summary += (summary.empty() ? "" : ", ") + part;
    return summary;
}

// The report's indices are used unchecked: catalogue must be the one it was made from, in the same
// order, or a line names the wrong ROM or reads past the entries.
std::vector<std::string> ScanReportLines(const ScanReport& report, const RomCatalogue& catalogue,
                                         std::string_view subfoldersHint) {
    std::vector<std::string> lines;
    if (!report.notTaken.empty()) {
        lines.push_back(CountOf(report.notTaken.size(), "file", "files") + " not taken:");
        // This overload adds the file's own detail, which the summary leaves out.
        for (const NotTakenFile& file : report.notTaken) lines.push_back(file.name + ": " + NotTakenText(file));
    }
    if (!report.notRoms.empty()) {
        lines.push_back(CountOf(report.notRoms.size(), "file is", "files are") + " no ROM, marked [not]:");
        for (const int index : report.notRoms)
            lines.push_back(catalogue.entries[index].fileName + ": not an iNES image, left out of the menu ROM");
    }
    if (!report.copies.empty()) {
        lines.push_back(CountOf(report.copies.size(), "exact copy", "exact copies") + ", marked [dup]:");
        for (const ExactCopy& copy : report.copies)
            lines.push_back(catalogue.entries[copy.index].fileName + ": the same ROM as " +
                            catalogue.entries[copy.first].fileName);
    }
    if (!report.pastHeader.empty()) {
        lines.push_back(PastHeaderText(report.pastHeader.size()) + ":");
        for (const int index : report.pastHeader) {
            const RomEntry& entry = catalogue.entries[index];
            lines.push_back(entry.fileName + ": " + std::to_string(entry.defaults.size) + " bytes with " +
                            entry.patchFile + ", but its header's PRG and CHR sizes say " +
                            std::to_string(entry.headerLength) + " bytes");
        }
    }
    // Tested above zero before the cast, because a negative int would become a huge count.
    if (report.subfoldersNotScanned > 0)
        lines.push_back(CountOf(static_cast<std::size_t>(report.subfoldersNotScanned), "subfolder", "subfolders") +
                        " not scanned: " + std::string(subfoldersHint));
    return lines;
}

}  // namespace tarvelin
