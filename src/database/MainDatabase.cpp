#include "database/MainDatabase.h"

#include "common/LineReader.h"
#include "common/Texts.h"
#include "database/CrcKey.h"

namespace tarvelin {

// Look-ups judge the index by the record count alone, so after a crcText is changed in place this
// must be called, or the new key may not be found.
void MainDatabase::Reindex() { IndexByCrcText(records, firstByCrcText, indexedCount); }

RecordKeyAndName SplitRecordKeyAndName(std::string_view line, std::size_t nameMax) {
    RecordKeyAndName fields;
    std::size_t pos = line.find('|');
    fields.crcText = std::string(line.substr(0, pos));
    if (pos == std::string_view::npos) return fields;
    const std::size_t nameStart = pos + 1;
    pos = line.find('|', nameStart);
    const std::size_t nameEnd = pos == std::string_view::npos ? line.size() : pos;
    fields.name = FirstChars(line.substr(nameStart, nameEnd - nameStart), nameMax);
    fields.valuesFrom = pos;
    return fields;
}

MainDbRecord ParseMainRecordLine(std::string_view line) {
    MainDbRecord record;
    const std::size_t end = line.size();
    RecordKeyAndName fields = SplitRecordKeyAndName(line, kMainNameMax);
    record.crcText = std::move(fields.crcText);
    record.name = std::move(fields.name);
    const std::size_t pos = fields.valuesFrom;
    if (pos == std::string_view::npos) return record;  // no values, and no comment behind them

    auto valueEnd = [&](std::size_t from) {
        const auto stop = line.find_first_of("| (", from);
        return stop == std::string_view::npos ? end : stop;
    };
    const std::size_t flagsStart = pos + 1;
    std::size_t lastFieldEnd = valueEnd(flagsStart);
    record.flags = ParseLeadingInt(line.substr(flagsStart, lastFieldEnd - flagsStart));
    // "4 1 (x)" gives flags 4, follow 1 and the comment "x)", its closing parenthesis included. In
    // "4(x)" the flags end at the "(", so follow stays 0. A third value is passed over, since the
    // search for "(" starts behind the second.
    if (lastFieldEnd < end && line[lastFieldEnd] != '(') {
        const std::size_t followStart = lastFieldEnd + 1;
        lastFieldEnd = valueEnd(followStart);
        record.follow = ParseLeadingInt(line.substr(followStart, lastFieldEnd - followStart));
    }
    const auto paren = line.find('(', lastFieldEnd);
    if (paren != std::string_view::npos) record.comment = FirstChars(line.substr(paren + 1), kMainCommentMax);
    return record;
}

bool IsTextLine(std::string_view kept, bool cut, std::string_view text) {
    const std::string_view seen = UpToNul(kept);
    // A NUL within the kept bytes settles the comparison, whatever was cut behind it. Without one,
    // a cut line is longer than what was kept and cannot be equal.
    if (seen.size() < kept.size()) return seen == text;
    return !cut && kept == text;
}

bool LoadMainDatabase(const std::string& path, MainDatabase& database) {
    database.records.clear();
    database.Reindex();
    // Read a line at a time, and no further than the records taken: a large file costs no more
    // than its longest line and the records it gives.
    LineReader file(path);
    std::string line;
    bool markerSeen = false;
    const std::string_view marker = kMainDatabaseMarker;
    while (!markerSeen && file.NextLine(line, kMarkerLineKept))
        markerSeen = IsTextLine(line, file.LastLineCut(), marker);
    // A whole line is one record, however long: its texts keep what fits their fields, and what lies
    // past kMaxRecordLine is read past rather than held.
    while (markerSeen && database.count() < kMaxDatabaseRecords && file.NextLine(line, kMaxRecordLine))
        database.records.push_back(ParseMainRecordLine(UpToNul(line)));
    if (!file.IsOpen() || file.Failed()) {
        database.records.clear();
        database.loaded = 0;
    } else {
        database.loaded = 1;
    }
    database.Reindex();
    return database.loaded == 1;
}

const MainDbRecord* FindMainRecord(const MainDatabase& database, uint32_t crc) {
    return FirstRecordWithCrcText(database.records, database.firstByCrcText, database.indexedCount, CrcKeyText(crc));
}

}  // namespace tarvelin
