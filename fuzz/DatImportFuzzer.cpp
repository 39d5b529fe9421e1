// Fuzzes the ROM-set DAT reader (Logiqx XML and the clrmamepro text form) with arbitrary text, then
// imports the DAT into a fresh main database and loads that back: every row the import takes must be
// found by its CRC under its name, and no name may break the record line it is written into. The
// text is also read in small chunks, which must give the same DAT as reading it at once.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "FuzzSupport.h"
#include "database/DatImport.h"
#include "database/MainDatabase.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Dat dat = ParseDat(text);
    const Dat chunked = ParseDat(text, 1 + size % 7);
    fuzz::Require(chunked.readable == dat.readable && chunked.name == dat.name && chunked.rows == dat.rows,
                  "the chunk size changes nothing that is read");
    fuzz::Require(dat.readable == (dat.fault.kind == DatFault::None) &&
                      chunked.readable == (chunked.fault.kind == DatFault::None),
                  "an unreadable DAT says why");
    const bool xmlFault = dat.fault.kind == DatFault::XmlError || dat.fault.kind == DatFault::XmlNestedTooDeeply ||
                          dat.fault.kind == DatFault::XmlMarkupTooLong;
    fuzz::Require(xmlFault || chunked.fault == dat.fault, "a text-form error is told the same in any chunks");
    for (const DatRow& row : dat.rows) {
        uint32_t crc;
        fuzz::Require(row.crcKey.empty() || fuzz::KeyValue(row.crcKey, crc), "a CRC key is eight lower-case digits");
        fuzz::Require(row.name.size() <= kMainNameMax, "a name fits the record");
        for (const char c : row.name)
            fuzz::Require(c != '|' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                          "a name holds no separator and no control character");
    }

    const std::string datPath = fuzz::ScratchDir() + "set.dat";
    const std::string databasePath = fuzz::ScratchDir() + "tarvelw.mdb";
    fuzz::WriteFile(datPath, data, size);
    std::error_code error;
    std::filesystem::remove(databasePath, error);
    const DatImportResult result = ImportDat(datPath, databasePath);
    if (result.status != DatImportStatus::Imported || !result.written) return 0;

    MainDatabase database;
    fuzz::Require(LoadMainDatabase(databasePath, database), "the written database is read back");
    fuzz::Require(database.count() == result.counts.added, "every added row is one record");
    for (const DatRow& row : dat.rows) {
        uint32_t crc;
        if (!row.headerless || !fuzz::KeyValue(row.crcKey, crc)) continue;
        const MainDbRecord* record = FindMainRecord(database, crc);
        fuzz::Require(record != nullptr, "an imported row is found by its CRC");
        fuzz::Require(record->flags == 0 && record->follow == 0, "an imported row has no values");
        // The first row with a CRC gives its record; later ones are duplicates.
        const DatRow* first = &row;
        for (const DatRow& earlier : dat.rows) {
            if (earlier.headerless && earlier.crcKey == row.crcKey) {
                first = &earlier;
                break;
            }
        }
        fuzz::Require(record->name == first->name, "an imported row keeps its name");
    }
    return 0;
}
