// Fuzzes the custom database loader with arbitrary file bytes, then saves what it loaded and loads
// that again: the saver must write what the loader reads back the same, record for record. The first
// input byte chooses whether the "[db]" line is put in front of the rest.
#include <cstdint>

#include "FuzzSupport.h"
#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string path = fuzz::ScratchDir() + "tarvelw.cdb";
    std::string file;
    if (data[0] & 1) file = "[db]\r\n";
    file.append(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz::WriteFile(path, file);

    CustomDatabase database;
    LoadCustomDatabase(path, database);
    fuzz::Require(database.count() <= kMaxDatabaseRecords, "the table fits");
    for (const CustomDbRecord& record : database.records) {
        fuzz::Require(record.name.size() <= kCustomNameMax, "a name fits its field");
        fuzz::Require(record.name.find_first_of(std::string_view("|\n\0", 3)) == std::string::npos,
                      "a name stops at the next separator");
        uint32_t crc;
        if (!fuzz::KeyValue(record.crcText, crc)) continue;
        const CustomDbRecord* found = FindCustomRecord(database, crc);
        int first = 0;
        while (database.records[first].crcText != record.crcText) ++first;
        fuzz::Require(found == &database.records[first], "the first record with the key wins");
    }

    const std::string saved = FormatCustomDatabase(database);
    fuzz::WriteFile(path, saved);
    CustomDatabase again;
    LoadCustomDatabase(path, again);
    fuzz::Require(again.count() == database.count(), "every saved record is loaded again");
    for (int i = 0; i < database.count(); ++i) {
        const CustomDbRecord& a = database.records[i];
        const CustomDbRecord& b = again.records[i];
        fuzz::Require(a.crcText == b.crcText, "the CRC text comes back");
        fuzz::Require(CustomRecordName(a.name) == b.name, "the name comes back");
        fuzz::Require(a.flags == b.flags && a.follow == b.follow && a.excluded == b.excluded, "the numbers come back");
    }
    fuzz::Require(FormatCustomDatabase(again) == saved, "a second save gives the same bytes");
    return 0;
}
