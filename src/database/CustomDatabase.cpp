/*
 * Loads, edits and saves the custom table, whose records are looked up through an index from CRC
 * text to position. A load splits the file into parsed records and, past the record limit, raw
 * lines; a save writes both back in that order. Storing and deleting change memory only, until
 * SaveCustomDatabase is called, while ClearCustomDatabase removes the file itself. The understood
 * flag links the two ends: a load that could not take in the file clears it, and saving then
 * refuses.
 */
#include "database/CustomDatabase.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "common/Texts.h"
#include "database/CrcKey.h"
#include "database/MainDatabase.h"

namespace tarvelin {

void CustomDatabase::Reindex() { IndexByCrcText(records, firstByCrcText, indexedCount); }

CustomDbRecord ParseCustomRecordLine(std::string_view line) {
    CustomDbRecord record;
    const std::size_t end = line.size();
    RecordKeyAndName fields = SplitRecordKeyAndName(line, kCustomNameMax);
    record.crcText = std::move(fields.crcText);
    record.name = std::move(fields.name);
    std::size_t pos = fields.valuesFrom;
    int32_t* numbers[] = {&record.flags, &record.follow, &record.excluded};
    for (int32_t* number : numbers) {
        // pos stands on the separator before the next value. A line that ends early leaves the
        // remaining numbers at 0.
        if (pos == std::string_view::npos || pos >= end) break;
        const std::size_t start = pos + 1;
        // A blank ends a value as "|" does, and two separators in a row give an empty value, read
        // as 0: "5||1" sets flags 5, follow 0 and excluded 1.
        pos = line.find_first_of("| ", start);
        const std::size_t stop = pos == std::string_view::npos ? end : pos;
        *number = ParseLeadingInt(line.substr(start, stop - start));
    }
    return record;
}

std::string CustomRecordName(std::string_view title) {
    std::string name = FirstChars(title, kCustomNameMax);
    for (char& c : name)
        if (c == '|' || c == '\r' || c == '\n') c = ' ';
    return name;
}

namespace {

// A line before the records is kept to this many bytes: a "[db]" line with more blanks is not one.
constexpr std::size_t kHeaderLineKept = 1 << 16;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsHeaderLine(std::string_view kept, bool cut) {
    std::string_view seen = UpToNul(kept);
    // With no NUL in the kept part, the text runs on into what was cut off, so it cannot be just
    // "[db]". After a NUL the cut does not matter.
    if (cut && seen.size() == kept.size()) return false;
    while (!seen.empty() && IsBlank(seen.front())) seen.remove_prefix(1);
    while (!seen.empty() && IsBlank(seen.back())) seen.remove_suffix(1);
    return seen == "[db]";
}

// More than blanks and CRs: a file of such lines holds nothing that an empty table would lose.
bool HoldsText(std::string_view kept, bool cut) {
    return cut || kept.find_first_not_of(" \t\r") != std::string_view::npos;
}

bool Exists(const std::string& path) {
    // A status that cannot be determined, for want of permission say, counts as existing, so that
    // the load marks the table not understood and no save replaces the file.
    std::error_code error;
    return std::filesystem::status(PathOf(path), error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

void LoadCustomDatabase(const std::string& path, CustomDatabase& database) {
    // Emptied and indexed before the file is opened, so the early return leaves no old records
    // behind.
    database.records.clear();
    database.unloadedLines.clear();
    database.understood = true;
    database.Reindex();
    LineReader file(path);
    if (!file.IsOpen()) {
        // An absent file is an empty table that a save creates; one that is there is left alone.
        database.understood = !Exists(path);
        return;
    }
    // The first line end tells whether the file ends its lines with lone CRs; until it is read, a
    // lone CR counts as one.
    file.SetLoneCrEndsLines(true);
    std::string line;
    bool headerSeen = false;
    bool holdsText = false;
    for (bool first = true; !headerSeen && file.NextLine(line, kHeaderLineKept); first = false) {
        if (first) {
            file.SetLoneCrEndsLines(file.LastLineEnd() == "\r");
            if (std::string_view(line).substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
                line.erase(0, kUtf8ByteOrderMark.size());
        }
        headerSeen = IsHeaderLine(line, file.LastLineCut());
        // This matters only when no "[db]" line turns up: an empty or blank file then loads as an
        // empty table, and one with text is refused.
        holdsText = holdsText || HoldsText(line, file.LastLineCut());
    }
    // The lines are saved back as they were read, so one that could not be held whole makes the file
    // one that is never written over; its rest is read past rather than held.
    bool lineTooLong = false;
    // The count is tested before NextLine: the other way round, the first line past the limit
    // would be read and lost instead of reaching unloadedLines.
    while (headerSeen && !lineTooLong && database.count() < kMaxDatabaseRecords &&
           file.NextLine(line, kMaxRecordLine)) {
        lineTooLong = file.LastLineCut();
        database.records.push_back(ParseCustomRecordLine(UpToNul(line)));
    }
    while (headerSeen && !lineTooLong && file.NextLine(line, kMaxRecordLine)) {
        lineTooLong = file.LastLineCut();
        database.unloadedLines.push_back(std::move(line));
    }
    // A read that fails midway also drops the records already taken, since saving that part would
    // cut the file short.
    if (file.Failed() || (!headerSeen && holdsText) || lineTooLong) {
        database.records.clear();
        database.unloadedLines.clear();
        database.understood = false;
    }
    database.Reindex();
}

std::string FormatCustomDatabase(const CustomDatabase& database) {
    std::string out = "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n";
    for (const auto& record : database.records) {
        out += record.crcText;
        out += '|';
        // Names from StoreCustomRecord pass unchanged; one set directly on a record could
        // otherwise add fields or lines.
        out += CustomRecordName(record.name);
        out += '|' + std::to_string(record.flags) + '|' + std::to_string(record.follow) + '|' +
               std::to_string(record.excluded) + kLineEnd;
    }
    // Last, as they stood in the file: once a deletion has made room and the table is saved, the
    // next load takes the first of them as a record.
    for (const auto& line : database.unloadedLines) {
        out += line;
        out += kLineEnd;
    }
    return out;
}

bool SaveCustomDatabase(const std::string& path, const CustomDatabase& database) {
    if (!database.understood) return false;
    return ReplaceFileWith(path, FormatCustomDatabase(database));
}

namespace {

CustomDbRecord* FindRecord(CustomDatabase& database, const std::string& key) {
    return FirstRecordWithCrcText(database.records, database.firstByCrcText, database.indexedCount, key);
}

}  // namespace

bool StoreCustomRecord(CustomDatabase& database, uint32_t crc, const CustomDbRecord& values) {
    const std::string key = CrcKeyText(crc);
    CustomDbRecord* record = FindRecord(database, key);
    if (!record) {
        if (database.count() >= kMaxDatabaseRecords) return false;
        // Taken before the record is added, which makes the two counts differ. If the index was
        // already out of date, adding one entry and matching the count would make it pass as
        // current.
        const bool indexCurrent = database.indexedCount == database.records.size();
        database.records.emplace_back();
        if (indexCurrent) {
            database.firstByCrcText.emplace(key, database.count() - 1);
            database.indexedCount = database.records.size();
        }
        // Fetched after the insertion, which may move the records in memory.
        record = &database.records.back();
    }
    record->crcText = key;
    record->excluded = values.excluded;
    record->flags = values.flags;
    record->follow = values.follow;
    record->name = CustomRecordName(values.name);
    return true;
}

void DeleteCustomRecord(CustomDatabase& database, uint32_t crc) {
    const CustomDbRecord* record = FindRecord(database, CrcKeyText(crc));
    if (!record) return;
    // The later records change position, so the index must be rebuilt. If another record has the
    // same CRC text, that one is found from now on.
    database.records.erase(database.records.begin() + (record - database.records.data()));
    database.Reindex();
}

void ClearCustomDatabase(const std::string& path, CustomDatabase& database) {
    database.records.clear();
    database.unloadedLines.clear();
    database.understood = true;
    database.Reindex();
    std::remove(path.c_str());
}

// The result points into records: a load, an added record or a deletion can leave it dangling.
const CustomDbRecord* FindCustomRecord(const CustomDatabase& database, uint32_t crc) {
    return FirstRecordWithCrcText(database.records, database.firstByCrcText, database.indexedCount, CrcKeyText(crc));
}

}  // namespace tarvelin
