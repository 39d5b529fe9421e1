// Fuzzes the main database loader with arbitrary file bytes. A preamble and the marker line come from
// the input as well, so that most inputs reach the record parser: the first input byte chooses whether
// the marker line is put in front of the rest.
#include <cstdint>

#include "FuzzSupport.h"
#include "database/MainDatabase.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string path = fuzz::ScratchDir() + "tarvelw.mdb";
    std::string file;
    if (data[0] & 1) file = std::string(kMainDatabaseMarker) + "\r\n";
    file.append(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz::WriteFile(path, file);

    MainDatabase database;
    const bool loaded = LoadMainDatabase(path, database);
    fuzz::Require(loaded && database.loaded == 1, "an opened file counts as loaded");
    fuzz::Require(database.count() <= kMaxDatabaseRecords, "the table fits");
    for (int i = 0; i < database.count(); ++i) {
        const MainDbRecord& record = database.records[i];
        fuzz::Require(record.name.size() <= kMainNameMax, "a name fits its field");
        fuzz::Require(record.comment.size() <= kMainCommentMax, "a comment fits its field");
        fuzz::Require(record.crcText.find_first_of(std::string_view("|\n\0", 3)) == std::string::npos,
                      "a CRC text stops at the first separator");
        uint32_t crc;
        if (!fuzz::KeyValue(record.crcText, crc)) continue;
        const MainDbRecord* found = FindMainRecord(database, crc);
        fuzz::Require(found != nullptr, "a record with a key text is found");
        int first = 0;
        while (database.records[first].crcText != record.crcText) ++first;
        fuzz::Require(found == &database.records[first], "the first record with the key wins");
    }
    return 0;
}
