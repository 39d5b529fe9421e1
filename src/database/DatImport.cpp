#include "database/DatImport.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "common/FileProbe.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "common/Texts.h"
#include "database/CrcKey.h"
#include "database/MainDatabase.h"

namespace tarvelin {

namespace {

// What the import needs of an existing main database, which it reads a line at a time and later
// copies as it stands rather than holding it.
struct ExistingDatabase {
    // The CRCs of its record lines whose text a key can equal, of as many lines as the loader takes.
    std::unordered_set<uint32_t> known;
    std::size_t recordLines = 0;
    std::string lineEnd = kLineEnd;  // the file's first line end
    bool endsInLineEnd = true;       // its last line has a line end
    unsigned long long length = 0;
};

enum class ScanResult { Ok, Unreadable, NoMarker };

ScanResult ScanDatabase(const std::string& path, ExistingDatabase& existing) {
    LineReader file(path);
    if (!file.IsOpen()) return ScanResult::Unreadable;
    std::string line;
    bool markerSeen = false;
    // A line is kept only as far as the marker and a CRC key reach: a CRC text that is cut short is
    // longer than any key.
    for (bool first = true; file.NextLine(line, kMarkerLineKept); first = false) {
        if (first && !file.LastLineEnd().empty()) existing.lineEnd = file.LastLineEnd();
        existing.endsInLineEnd = !file.LastLineEnd().empty();
        if (!markerSeen) {
            markerSeen = IsTextLine(line, file.LastLineCut(), kMainDatabaseMarker);
            continue;
        }
        // As the loader reads the line: up to a NUL byte, the CRC text up to the first "|".
        const std::string_view seen = UpToNul(line);
        if (existing.recordLines < static_cast<std::size_t>(kMaxDatabaseRecords))
            if (const auto crc = CrcOfKeyText(seen.substr(0, seen.find('|')))) existing.known.insert(*crc);
        ++existing.recordLines;
    }
    if (file.Failed()) return ScanResult::Unreadable;
    existing.length = file.Consumed();
    return markerSeen ? ScanResult::Ok : ScanResult::NoMarker;
}

// Copies the file at path into out a chunk at a time; false when it cannot be read or no longer has
// the length that it was scanned with.
bool CopyInto(const std::string& path, unsigned long long length, ReplacingFile& out) {
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return false;
    std::string buffer(LineReader::kDefaultChunk, '\0');
    unsigned long long copied = 0;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0; copied += got)
        out.Write(buffer.data(), got);
    const bool ok = std::ferror(file) == 0 && copied == length;
    std::fclose(file);
    return ok;
}

// Sorts the rows as they are read into the counts and the record lines to add. Only the CRCs that
// were added or kept are remembered, so memory stays within what the database can take.
class ImportTally final : public DatRowSink {
public:
    explicit ImportTally(const ExistingDatabase& existing) : existing_(existing) {}

    void Row(const DatRow& row) override {
        const std::optional<uint32_t> crc = CrcOfKeyText(row.crcKey);
        if (!crc) {
            ++counts.noCrc;
        } else if (!row.headerless) {
            ++counts.headered;
        } else if (taken_.count(*crc)) {
            ++counts.duplicates;
        } else if (existing_.known.count(*crc)) {
            taken_.insert(*crc);
            ++counts.kept;
        } else if (existing_.recordLines + lines.size() >= static_cast<std::size_t>(kMaxDatabaseRecords)) {
            ++counts.overLimit;
        } else {
            taken_.insert(*crc);
            lines.push_back(row.crcKey + "|" + row.name + "|0|0");
            ++counts.added;
        }
    }
    void Restart() override {
        counts = {};
        taken_.clear();
        lines.clear();
    }

    DatImportCounts counts;
    std::vector<std::string> lines;  // the new records' lines, in DAT order

private:
    const ExistingDatabase& existing_;
    std::unordered_set<uint32_t> taken_;
};

DatImportResult Failed(DatImportStatus status) {
    DatImportResult result;
    result.status = status;
    return result;
}

}  // namespace

DatImportResult ImportDat(const std::string& datPath, const std::string& databasePath, const DatProgress& progress) {
    DatImportResult result;
    bool cancelled = false;
    const DatProgress heard = [&](int percent) {
        if (!progress || progress(percent)) return true;
        cancelled = true;
        return false;
    };
    // The existing file first, for the CRCs it has; a missing file is a new database, one that exists
    // but cannot be read or has no marker line is never replaced. The DAT's own faults are told first.
    ExistingDatabase existing;
    std::error_code fsError;
    const bool exists = std::filesystem::exists(PathOf(databasePath), fsError);
    const ScanResult scan = exists ? ScanDatabase(databasePath, existing) : ScanResult::Ok;
    ImportTally tally(existing);
    const std::optional<DatInfo> dat = ReadDatFile(datPath, tally, kDatChunkSize, heard);
    if (cancelled) return Failed(DatImportStatus::Cancelled);
    if (!dat) return Failed(DatImportStatus::DatUnreadable);
    if (!dat->readable) {
        result.status = DatImportStatus::NotADat;
        result.datFault = dat->fault;
        return result;
    }
    if (scan == ScanResult::Unreadable) return Failed(DatImportStatus::DatabaseUnreadable);
    if (scan == ScanResult::NoMarker) return Failed(DatImportStatus::NotAMainDatabase);

    result.counts = tally.counts;
    result.created = !exists;
    result.status = DatImportStatus::Imported;
    if (result.counts.added == 0) return result;

    ReplacingFile out(databasePath);
    if (!out.Open()) return Failed(DatImportStatus::DatabaseNotWritten);
    if (exists) {
        if (!CopyInto(databasePath, existing.length, out)) {
            out.Abandon();
            return Failed(DatImportStatus::DatabaseUnreadable);
        }
        if (!existing.endsInLineEnd) out.Write(existing.lineEnd);
    }
    std::vector<std::string> head;
    if (!exists) {
        // A line break in the DAT's path would split the line, and a piece might read as the marker.
        head = {"Tarvelin main database, imported from " + (dat->name.empty() ? DatRecordName(datPath) : dat->name),
                "One known ROM a line: crc|name|flags|follow (comment)", kMainDatabaseMarker};
    }
    for (const auto* lines : {&head, &tally.lines}) {
        for (const std::string& line : *lines) {
            out.Write(line);
            out.Write(existing.lineEnd);
        }
    }
    if (!out.Commit()) return Failed(DatImportStatus::DatabaseNotWritten);
    result.written = true;
    return result;
}
}  // namespace tarvelin
