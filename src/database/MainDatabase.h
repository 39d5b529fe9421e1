// The main database: a read-only list of known ROMs keyed by CRC text, with their full names, emulator
// flags, follow values and comments. Only the DAT import writes the ".mdb" file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvelin {

inline constexpr int kMaxDatabaseRecords = 16384;
inline constexpr std::size_t kMainNameMax = 494;
inline constexpr std::size_t kMainCommentMax = 511;
inline constexpr const char* kMainDatabaseMarker = "- Sprite following Variables";
// The longest record line that either database reads whole: far more than the fields of a record
// take (a name of 494 characters and a comment of 511 in the main database, 32 characters in the
// custom one), so that no file the program or the DAT import wrote comes near it.
inline constexpr std::size_t kMaxRecordLine = std::size_t{64} << 10;

struct MainDbRecord {
    std::string name;     // at most kMainNameMax characters
    std::string crcText;  // as written in the file: only an exact "%08x" key text ever matches it
    int32_t flags = 0;
    int32_t follow = 0;
    std::string comment;  // what follows the first "(" behind the values; at most kMainCommentMax

    bool operator==(const MainDbRecord&) const = default;
};

struct MainDatabase {
    std::vector<MainDbRecord> records;  // file order; at most kMaxDatabaseRecords
    int32_t loaded = 0;                 // 1 when the last load opened the file
    // The first record of each CRC text, so that a look-up does not scan the table. A table filled
    // by hand calls Reindex; until then look-ups scan it.
    std::unordered_map<std::string, int32_t> firstByCrcText;
    std::size_t indexedCount = 0;  // the record count that firstByCrcText was built for

    int count() const { return static_cast<int>(records.size()); }
    void Reindex();
};

// The look-up shared by both databases: the first record whose crcText equals key. The index answers
// when it was built for the table as it stands; a table changed since is scanned in order.
template <typename Records>
auto FirstRecordWithCrcText(Records& records, const std::unordered_map<std::string, int32_t>& firstByCrcText,
                            std::size_t indexedCount, const std::string& key) -> decltype(records.data()) {
    if (indexedCount == records.size()) {
        const auto found = firstByCrcText.find(key);
        if (found == firstByCrcText.end()) return nullptr;
        const auto at = static_cast<std::size_t>(found->second);
        if (at < records.size() && records[at].crcText == key) return &records[at];
    }
    for (auto& record : records)
        if (record.crcText == key) return &record;
    return nullptr;
}

// Builds firstByCrcText for records: the first record of each CRC text.
template <typename Record>
void IndexByCrcText(const std::vector<Record>& records, std::unordered_map<std::string, int32_t>& firstByCrcText,
                    std::size_t& indexedCount) {
    firstByCrcText.clear();
    for (std::size_t i = 0; i < records.size(); ++i)
        firstByCrcText.try_emplace(records[i].crcText, static_cast<int32_t>(i));
    indexedCount = records.size();
}

// The two text fields that begin a record line of either database: the CRC text up to the first
// "|", then the name up to the next "|" (cut to nameMax characters). valuesFrom is the position of
// the "|" that ends the name, or npos when the line ends with the name or before it.
struct RecordKeyAndName {
    std::string crcText;
    std::string name;
    std::size_t valuesFrom = std::string_view::npos;
};
RecordKeyAndName SplitRecordKeyAndName(std::string_view line, std::size_t nameMax);

// One record line (without its line end).
MainDbRecord ParseMainRecordLine(std::string_view line);

// True when a line read with LineReader, of which kept is what was kept and cut tells whether more
// was read past, is text: as the loaders compare a line, up to its first NUL byte. Lines of the
// preamble need only be kept to kMarkerLineKept bytes for this.
bool IsTextLine(std::string_view kept, bool cut, std::string_view text);
inline constexpr std::size_t kMarkerLineKept = 64;

// Empties the database and loads it from path; true when the file was read. A file that cannot be
// opened or read leaves it empty, with loaded 0. Lines past the record limit are not taken, nor read.
// A record line longer than kMaxRecordLine is read as its first kMaxRecordLine bytes.
[[nodiscard]] bool LoadMainDatabase(const std::string& path, MainDatabase& database);

// The first record in file order whose CRC text equals the ROM's key text, or nullptr.
const MainDbRecord* FindMainRecord(const MainDatabase& database, uint32_t crc);

}  // namespace tarvelin
