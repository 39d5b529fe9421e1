// Builds or extends a main database file from a ROM-set DAT: Logiqx XML or the older clrmamepro text
// form. Keys are the CRC-32 of the image after its 16-byte iNES header, as the program identifies ROMs,
// so only rows whose CRC was taken without the header can be used:
//   - every row of a DAT that says its CRCs skip the header: a header-skip rule (Logiqx
//     <header><clrmamepro header="..."/>, clrmamepro `clrmamepro ( header "..." )`) or a name or
//     description that calls the set "headerless";
//   - a row whose ROM name ends in ".unh", in any DAT;
//   - but never a row whose size is 16 bytes over a multiple of 1024: that image still carries its
//     header, whatever the DAT says.
// Every other row is headered and skipped. A used row becomes the record `crc|name|0|0`: the CRC as eight
// lower-case digits, the game's name (the ROM's name without its extension when the game has none) with
// each "|", line break or other control character made a blank and cut to what the loader keeps.
// A DAT is read a chunk at a time and its rows handed on one by one: neither its size nor its number
// of rows decides what the import holds, and a value of any length is kept only to kDatValueKept
// bytes as it is read (so a ROM name past that length is not known to end in ".unh").
//
// Usage:
//   const DatImportResult result = ImportDat("nes.dat", settings.varsfile);
//   if (result.status != DatImportStatus::Imported) Report(DatImportFaultText(result, "nes.dat", settings.varsfile));
//   else Report(DatImportSummary(result, settings.varsfile));   // both in app/DatImportReport.h
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

struct DatRow {
    std::string name;    // as the record will hold it
    std::string crcKey;  // eight lower-case digits; empty when the DAT gives no usable CRC
    bool headerless = false;

    bool operator==(const DatRow&) const = default;
};

// Why a DAT cannot be read; app/DatImportReport words it.
enum class DatFault {
    None,
    NoHeaderOrGames,        // neither form found a header or a game
    OutOfMemory,            // the XML parser could not be made
    XmlError,               // at line: expat's own message is text
    XmlNestedTooDeeply,     // at line: elements nested more than limit deep
    XmlMarkupTooLong,       // at line: a tag or declaration of more than limit bytes
    UnclosedQuote,          // at line
    BlocksNestedTooDeeply,  // at line
    RomsBeforeName,         // at line: a game with more than limit ROMs before its name
    UnbalancedClose,        // at line: a ")" outside any block
    OpenWithoutName,        // at line: a "(" where a key belongs
    BlockNotClosed,         // at the end of the file
    NoValue,                // at line: the key in text has no value
    NoValueAtEnd,           // the key in text has no value at the end of the file
};

struct DatFaultAt {
    DatFault kind = DatFault::None;
    uint64_t line = 0;  // the DAT's line, 1 for the first; 0 when no line is concerned
    uint64_t limit = 0;
    std::string text;  // expat's message, or the key without a value, as they are

    bool operator==(const DatFaultAt&) const = default;
};

// What a DAT says of itself, once it has been read.
struct DatInfo {
    bool readable = false;
    DatFaultAt fault;  // why it is not, when it is not
    std::string name;  // the DAT's own name, from its header

    bool operator==(const DatInfo&) const = default;
};

struct Dat : DatInfo {
    std::vector<DatRow> rows;  // every ROM row, in DAT order

    bool operator==(const Dat&) const = default;
};

// Takes the rows of a DAT as they are read.
class DatRowSink {
public:
    virtual ~DatRowSink() = default;
    virtual void Row(const DatRow& row) = 0;
    // The rows so far are void: the DAT said that its set is headerless only after some of them,
    // and it is read again from its first row.
    virtual void Restart() = 0;
};

// The bytes a DAT is read in at a time: the reader holds a chunk, the rows and the text at hand,
// never the whole DAT.
inline constexpr std::size_t kDatChunkSize = 1 << 16;

// Reads a DAT's text: XML when it starts with "<", else the clrmamepro text form. It is read
// chunkSize bytes at a time, as a file would be; only the wording of an XML error may depend on the
// chunk size, as expat tells some errors differently when the text arrives in pieces.
Dat ParseDat(std::string_view text, std::size_t chunkSize = kDatChunkSize);

// How far a read of a DAT file has come, in percent of its bytes; returning false stops the read.
using DatProgress = std::function<bool(int percent)>;

// Reads the DAT file at path the same way, chunkSize bytes at a time, handing each row to sink as it
// comes; nothing when the file cannot be opened or read, or when progress stopped the read.
std::optional<DatInfo> ReadDatFile(const std::string& path, DatRowSink& sink, std::size_t chunkSize = kDatChunkSize,
                                   const DatProgress& progress = {});
// The same with every row kept.
std::optional<Dat> ReadDatFile(const std::string& path, std::size_t chunkSize = kDatChunkSize,
                               const DatProgress& progress = {});

// A name as a record line can hold it: "|" would end the field and a line break the record, so each
// of them and every other control character becomes a blank; a longer name is cut to what the loader
// keeps, never inside a UTF-8 sequence.
std::string DatRecordName(std::string_view text);

struct DatImportCounts {
    int added = 0;       // new records
    int kept = 0;        // CRCs the database already had: their lines stay as they are
    int headered = 0;    // rows whose CRC includes the iNES header
    int duplicates = 0;  // a CRC that an earlier row of the DAT added or kept
    int noCrc = 0;       // rows without a CRC of eight hexadecimal digits
    // New rows past the records that the loader takes; they are not remembered, so a row that
    // repeats one of them counts here too.
    int overLimit = 0;

    int Skipped() const { return headered + duplicates + noCrc + overLimit; }

    bool operator==(const DatImportCounts&) const = default;
};

// What became of an import. Every status but Imported leaves the database file as it was.
enum class DatImportStatus {
    Imported,            // the new rows were added, or there were none
    Cancelled,           // progress stopped the import
    DatUnreadable,       // the DAT file cannot be opened or read
    NotADat,             // the DAT file is neither form; datFault says why
    DatabaseUnreadable,  // the database file exists but cannot be read
    NotAMainDatabase,    // the database file has no kMainDatabaseMarker line
    DatabaseNotWritten,  // the new database file could not be written
};

struct DatImportResult {
    DatImportStatus status = DatImportStatus::DatUnreadable;
    DatFaultAt datFault;   // with NotADat: where the DAT goes wrong
    bool created = false;  // there was no database file before
    bool written = false;  // false when there was nothing to add: the file stays as it was
    DatImportCounts counts;
};

// Adds the DAT's usable rows to the database file at databasePath, creating it when it does not exist.
// An existing file keeps every byte it has; new CRCs follow its last line in DAT order, each ended as
// the file's first line is (CR LF in a new file, or one whose only line has no line end), and a last
// line without a line end gets that line end first. The file is replaced only once the new one is
// complete, and not at all when there is nothing to add or anything fails. An existing file without
// the marker line is not a main database and is left alone. progress hears how much of the DAT has
// been read, and may stop the import before anything is written.
DatImportResult ImportDat(const std::string& datPath, const std::string& databasePath,
                          const DatProgress& progress = {});

}  // namespace tarvelin
