#include "database/CustomDatabase.h"

#include <cstdio>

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
        if (pos == std::string_view::npos || pos >= end) break;
        const std::size_t start = pos + 1;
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

void LoadCustomDatabase(const std::string& path, CustomDatabase& database) {
    database.records.clear();
    database.Reindex();
    TextLines file(path);
    if (!file.IsOpen()) return;
    std::string line;
    bool headerSeen = false;
    while (!headerSeen && file.NextLine(line)) headerSeen = line == "[db]";
    if (!headerSeen) return;
    while (database.count() < kMaxDatabaseRecords && file.NextLine(line))
        database.records.push_back(ParseCustomRecordLine(line));
    database.Reindex();
}

std::string FormatCustomDatabase(const CustomDatabase& database) {
    std::string out = "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n";
    for (const auto& record : database.records) {
        out += record.crcText;
        out += '|';
        out += CustomRecordName(record.name);
        out += '|' + std::to_string(record.flags) + '|' + std::to_string(record.follow) + '|' +
               std::to_string(record.excluded) + kLineEnd;
    }
    return out;
}

bool SaveCustomDatabase(const std::string& path, const CustomDatabase& database) {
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
        const bool indexCurrent = database.indexedCount == database.records.size();
        database.records.emplace_back();
        if (indexCurrent) {
            database.firstByCrcText.emplace(key, database.count() - 1);
            database.indexedCount = database.records.size();
        }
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
    database.records.erase(database.records.begin() + (record - database.records.data()));
    database.Reindex();
}

void ClearCustomDatabase(const std::string& path, CustomDatabase& database) {
    database.records.clear();
    database.Reindex();
    std::remove(path.c_str());
}

const CustomDbRecord* FindCustomRecord(const CustomDatabase& database, uint32_t crc) {
    return FirstRecordWithCrcText(database.records, database.firstByCrcText, database.indexedCount, CrcKeyText(crc));
}

}  // namespace tarvelin
