// The custom database "tarvelw.cdb": the user's own title, flags, follow value and exclusion for
// single ROMs, keyed by CRC text like the main database, and written by the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvelin {

inline constexpr std::size_t kCustomNameMax = 32;

struct CustomDbRecord {
    std::string name;     // at most kCustomNameMax characters, never a "|" or a line break
    std::string crcText;  // formed as "%08x"; a loaded record keeps the text as read
    int32_t flags = 0;
    int32_t follow = 0;
    int32_t excluded = 0;

    bool operator==(const CustomDbRecord&) const = default;
};

struct CustomDatabase {
    std::vector<CustomDbRecord> records;  // in load and add order; at most kMaxDatabaseRecords
    // The file's lines past the records that are taken, byte for byte without their line ends: a
    // save writes them back after the records instead of losing them.
    std::vector<std::string> unloadedLines;
    // False while the table came from a file that exists but could not be read or holds no "[db]"
    // line: a save would replace what it holds with an empty table, so SaveCustomDatabase refuses
    // until a load of another file or ClearCustomDatabase.
    bool understood = true;
    // The first record of each CRC text; a table changed by hand calls Reindex, until then look-ups
    // scan it.
    std::unordered_map<std::string, int32_t> firstByCrcText;
    std::size_t indexedCount = 0;  // the record count that firstByCrcText was built for

    int count() const { return static_cast<int>(records.size()); }
    void Reindex();
};

// One record line (without its line end).
CustomDbRecord ParseCustomRecordLine(std::string_view line);

// The name as the file can hold it: "|", CR and LF would split the record, so each becomes a blank.
std::string CustomRecordName(std::string_view title);

// Empties the table and loads it from path; a missing file leaves it empty. The records follow the
// "[db]" line, which may have blanks around it and a UTF-8 byte-order mark in front when it is the
// first line; lines end at LF or CR LF, or at a lone CR too when the file's first line end is one.
// A file that exists but cannot be read, has no "[db]" line and holds more than blanks, or has a
// line past the "[db]" line longer than kMaxRecordLine (none that the program wrote) leaves the
// table empty and not understood.
void LoadCustomDatabase(const std::string& path, CustomDatabase& database);

// The file's bytes: the three header lines, then one line a record, then the unloaded lines, CR LF.
std::string FormatCustomDatabase(const CustomDatabase& database);

// Writes the file, replacing the old one only once the new one is complete; false, with the old file
// untouched, when it could not be written or the table is not understood.
[[nodiscard]] bool SaveCustomDatabase(const std::string& path, const CustomDatabase& database);

// Adds or updates the record of the ROM with this CRC from the name, flags, follow value and exclusion
// of values (the name as CustomRecordName stores it); false, with the table unchanged, when it is
// full and has no record for the ROM.
[[nodiscard]] bool StoreCustomRecord(CustomDatabase& database, uint32_t crc, const CustomDbRecord& values);

// Removes the ROM's record, moving the later ones down; nothing happens when it has none.
void DeleteCustomRecord(CustomDatabase& database, uint32_t crc);

// Empties the table and deletes the file at once; the table is understood again.
void ClearCustomDatabase(const std::string& path, CustomDatabase& database);

// The first record whose CRC text equals the ROM's key text, or nullptr.
const CustomDbRecord* FindCustomRecord(const CustomDatabase& database, uint32_t crc);

}  // namespace tarvelin
