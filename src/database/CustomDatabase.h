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

// Empties the table and loads it from path; a missing file leaves it empty.
void LoadCustomDatabase(const std::string& path, CustomDatabase& database);

// The file's bytes: the three header lines, then one line a record, CR LF.
std::string FormatCustomDatabase(const CustomDatabase& database);

// Writes the file, replacing the old one only once the new one is complete; false, with the old file
// untouched, when it could not be written.
[[nodiscard]] bool SaveCustomDatabase(const std::string& path, const CustomDatabase& database);

// Adds or updates the record of the ROM with this CRC from the name, flags, follow value and exclusion
// of values (the name as CustomRecordName stores it); false when the table is full.
[[nodiscard]] bool StoreCustomRecord(CustomDatabase& database, uint32_t crc, const CustomDbRecord& values);

// Removes the ROM's record, moving the later ones down; nothing happens when it has none.
void DeleteCustomRecord(CustomDatabase& database, uint32_t crc);

// Empties the table and deletes the file at once.
void ClearCustomDatabase(const std::string& path, CustomDatabase& database);

// The first record whose CRC text equals the ROM's key text, or nullptr.
const CustomDbRecord* FindCustomRecord(const CustomDatabase& database, uint32_t crc);

}  // namespace tarvelin
