// The custom database: record lines, the "[db]" header, the saved bytes, store/update/delete/clear,
// the names that the format cannot hold, the limits and a save that fails.
#include "database/CustomDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "database/MainDatabase.h"
#include "support/FailedSave.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::Joined;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

using namespace std::string_literals;

// What a save writes ahead of the records, byte for byte: the title, an empty line and "[db]",
// each ended by CR LF. A saved empty table consists of just this.
const std::string kHeader = "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n";

// A ROM's CRC and the values to store for it.
struct Edit {
    // The key is kept apart from the values, whose crcText stays empty here. Storing turns the
    // number into eight lower-case hex digits, so 1 becomes "00000001".
    uint32_t crc;
    CustomDbRecord values;
};

// The numbers are taken unsigned and converted to the signed fields of the record, so that a test
// can pass bit patterns: 0xFFFFFFFF is stored as -1 and 0x80000000 as -2147483648.
Edit Entry(uint32_t crc, const std::string& title, uint32_t flags = 0, uint32_t follow = 0, uint32_t excluded = 0) {
    Edit edit{crc, {}};
    edit.values.name = title;
    edit.values.flags = static_cast<int32_t>(flags);
    edit.values.follow = static_cast<int32_t>(follow);
    edit.values.excluded = static_cast<int32_t>(excluded);
    return edit;
}

// Takes an Edit and passes its two parts on. The qualified name selects the three-argument
// function under test; its result comes back unchanged, false meaning that the table had no room.
bool StoreCustomRecord(CustomDatabase& database, const Edit& edit) {
    return tarvelin::StoreCustomRecord(database, edit.crc, edit.values);
}

void DeleteCustomRecord(CustomDatabase& database, const Edit& edit) {
    tarvelin::DeleteCustomRecord(database, edit.crc);
}

// Reads the records themselves and not the lookup, so the result shows their order, duplicates and
// records that no CRC can find. A record from an empty line appears as "=".
std::vector<std::string> Names(const CustomDatabase& database) {
    std::vector<std::string> names;
    for (const auto& record : database.records) names.push_back(record.crcText + "=" + record.name);
    return names;
}

// The first two fields end at a bar, while the numbers may be parted by bars or blanks: "33|12 1"
// and "33 12 1" both give 33, 12, 1. A number that is missing or has no leading digits is 0, so
// "x|7y|" gives 0, 7, 0. The name keeps its blanks but is cut at 32 characters, and the CRC text
// is kept as written, capitals included.
TEST(CustomDatabase, RecordLineFields) {
    struct Case {
        std::string line;
        std::string crcText, name;
        int32_t flags, follow, excluded;
    };
    const Case cases[] = {
        {"0a1b2c3d|My Game|33|12|0", "0a1b2c3d", "My Game", 33, 12, 0},
        {"0a1b2c3d|My Game|33 12 1", "0a1b2c3d", "My Game", 33, 12, 1},
        {"0a1b2c3d|My Game|33|12 1", "0a1b2c3d", "My Game", 33, 12, 1},
        {"0a1b2c3d|My Game", "0a1b2c3d", "My Game", 0, 0, 0},
        {"0a1b2c3d|My Game|5", "0a1b2c3d", "My Game", 5, 0, 0},
        {"0a1b2c3d| My  Game (U) |1|2|1", "0a1b2c3d", " My  Game (U) ", 1, 2, 1},
        {"0a1b2c3d|N|-1|-2|-3", "0a1b2c3d", "N", -1, -2, -3},
        {"0a1b2c3d|N|x|7y|", "0a1b2c3d", "N", 0, 7, 0},
        {"0A1B2C3D|Caps|1|1|1", "0A1B2C3D", "Caps", 1, 1, 1},
        {"0a1b2c3d", "0a1b2c3d", "", 0, 0, 0},
        {"", "", "", 0, 0, 0},
        {"0a1b2c3d|" + std::string(40, 'n') + "|1|2|1", "0a1b2c3d", std::string(32, 'n'), 1, 2, 1},
    };
    for (const auto& c : cases) {
        const CustomDbRecord record = ParseCustomRecordLine(c.line);
        EXPECT_EQ(record.crcText, c.crcText) << c.line;
        EXPECT_EQ(record.name, c.name) << c.line;
        EXPECT_EQ(record.flags, c.flags) << c.line;
        EXPECT_EQ(record.follow, c.follow) << c.line;
        EXPECT_EQ(record.excluded, c.excluded) << c.line;
    }
}

TEST(CustomDatabase, LoadsTheLinesAfterTheHeader) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> records;                       // crcText=name, in order
        std::vector<std::pair<uint32_t, const char*>> lookups;  // nullptr: not found
    };
    // A lookup compares the CRC as eight lower-case hex digits. That is why the record with
    // capitals is loaded but not found, and why the record of the empty line does not answer to
    // CRC 0, whose text would be "00000000".
    const Case cases[] = {
        {"header lines skipped",
         {"# TARVELW Custom DataBase INI", "0a1b2c3d|Before|1|1|1", "[db]", "0a1b2c3d|Game|1|2|0"},
         {"0a1b2c3d=Game"},
         {{0x0a1b2c3d, "Game"}}},
        {"header with a trailing blank", {"[db] ", "0a1b2c3d|Game|1|2|0"}, {"0a1b2c3d=Game"}, {{0x0a1b2c3d, "Game"}}},
        {"no header", {"0a1b2c3d|Game|1|2|0"}, {}, {{0x0a1b2c3d, nullptr}}},
        {"empty line after the header", {"[db]", "", "0a1b2c3d|Game"}, {"=", "0a1b2c3d=Game"}, {{0, nullptr}}},
        {"duplicates: the first wins",
         {"[db]", "0a1b2c3d|First", "0a1b2c3d|Second"},
         {"0a1b2c3d=First", "0a1b2c3d=Second"},
         {{0x0a1b2c3d, "First"}}},
        {"capital CRC text", {"[db]", "0A1B2C3D|Caps"}, {"0A1B2C3D=Caps"}, {{0x0a1b2c3d, nullptr}}},
    };
    TempDir dir;
    const std::string path = dir.File("tarvelw.cdb");
    // The whole table is run once per line end, as neither kind may change which records are
    // loaded.
    for (const char* lineEnd : {"\r\n", "\n"}) {
        for (const auto& c : cases) {
            WriteText(path, Joined(c.lines, lineEnd));
            CustomDatabase database;
            LoadCustomDatabase(path, database);
            EXPECT_EQ(Names(database), c.records) << c.name;
            for (const auto& [crc, name] : c.lookups) {
                const CustomDbRecord* record = FindCustomRecord(database, crc);
                if (!name) {
                    EXPECT_EQ(record, nullptr) << c.name;
                } else {
                    ASSERT_NE(record, nullptr) << c.name;
                    EXPECT_EQ(record->name, name) << c.name;
                }
            }
        }
    }
}

TEST(CustomDatabase, HeaderFormsThatAreRead) {
    // Each file holds the same two records; a save writes them back in the program's own form.
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"CR LF", "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n0a1b2c3d|One|1|2|0\r\n00000002|Two|3|4|1\r\n"},
        {"LF", "# TARVELW Custom DataBase INI\n\n[db]\n0a1b2c3d|One|1|2|0\n00000002|Two|3|4|1"},
        {"CR only", "# TARVELW Custom DataBase INI\r\r[db]\r0a1b2c3d|One|1|2|0\r00000002|Two|3|4|1\r"},
        {"CR only, no line end at the last line", "[db]\r0a1b2c3d|One|1|2|0\r00000002|Two|3|4|1"},
        {"a byte-order mark",
         "\xEF\xBB\xBF# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n0a1b2c3d|One|1|2|0\r\n00000002|Two|3|4|1\r\n"},
        {"a byte-order mark on the [db] line", "\xEF\xBB\xBF[db]\r\n0a1b2c3d|One|1|2|0\r\n00000002|Two|3|4|1\r\n"},
        {"a byte-order mark and CR only", "\xEF\xBB\xBF[db]\r0a1b2c3d|One|1|2|0\r00000002|Two|3|4|1\r"},
        {"blanks around [db]", "# x\r\n \t[db]\t  \r\n0a1b2c3d|One|1|2|0\r\n00000002|Two|3|4|1\r\n"},
        {"blanks around [db] and LF", "  [db] \n0a1b2c3d|One|1|2|0\n00000002|Two|3|4|1\n"},
        {"blanks around [db] and CR only", "\t[db]\t\r0a1b2c3d|One|1|2|0\r00000002|Two|3|4|1\r"},
        {"[db] as the first line", "[db]\r\n0a1b2c3d|One|1|2|0\r\n00000002|Two|3|4|1\r\n"},
    };
    // Whatever form was read, the saved file is the same: CR LF line ends, no byte-order mark, no
    // blanks around "[db]", and a line end after the last record.
    const std::string saved = kHeader + "0a1b2c3d|One|1|2|0\r\n00000002|Two|3|4|1\r\n";
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("tarvelw.cdb");
        WriteText(path, c.text);
        CustomDatabase database;
        LoadCustomDatabase(path, database);
        EXPECT_TRUE(database.understood) << c.name;
        EXPECT_EQ(Names(database), (std::vector<std::string>{"0a1b2c3d=One", "00000002=Two"})) << c.name;
        ASSERT_NE(FindCustomRecord(database, 2), nullptr) << c.name;
        // This is the last field of the last line, so it also shows that a file without a final
        // line end loses nothing.
        EXPECT_EQ(FindCustomRecord(database, 2)->excluded, 1) << c.name;
        EXPECT_TRUE(SaveCustomDatabase(path, database)) << c.name;
        EXPECT_EQ(ReadText(path), saved) << c.name;
    }
}

// A file with content but no recognisable "[db]" line might be something else entirely, or a
// damaged database. Loading it gives an empty table marked as not understood, and saving that
// table is refused so that the content is not replaced by a bare header.
TEST(CustomDatabase, FileThatIsNotUnderstoodSurvivesASave) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The binary case needs the s suffix: it begins with a NUL, and as a plain C string it would
    // be empty, which counts as an empty table and not as a file that is not understood.
    const Case cases[] = {
        {"records without a [db] line", "0a1b2c3d|Game|1|2|0\r\n00000002|Other|0|0|1\r\n"},
        {"a header line that is not [db]", "# TARVELW Custom DataBase INI\r\n\r\n[db2]\r\n0a1b2c3d|Game|1|2|0\r\n"},
        {"[db] inside a line", "# [db] x\r\n0a1b2c3d|Game|1|2|0\r\n"},
        {"[db] behind a mark that is not a whole byte-order mark", "\xEF\xBB[db]\r\n0a1b2c3d|Game|1|2|0\r\n"},
        {"a byte-order mark that is not at the start", "\r\n\xEF\xBB\xBF[db]\r\n0a1b2c3d|Game|1|2|0\r\n"},
        {"binary bytes", "\x00\x01\x02PK\x03\x04\xFF\r\n"s},
        {"the header lines cut short", "# TARVELW Custom DataBase INI\r\n\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("tarvelw.cdb");
        WriteText(path, c.text);
        CustomDatabase database;
        LoadCustomDatabase(path, database);
        EXPECT_FALSE(database.understood) << c.name;
        EXPECT_EQ(database.count(), 0) << c.name;
        // The edit stays in the table, but the file keeps what it holds.
        EXPECT_TRUE(StoreCustomRecord(database, Entry(7, "Edited")));
        // The refusal comes back as false, so the caller can tell that the stored edit did not
        // reach the file.
        EXPECT_FALSE(SaveCustomDatabase(path, database)) << c.name;
        EXPECT_EQ(ReadText(path), c.text) << c.name;
        EXPECT_EQ(testing::NamesIn(dir), std::vector<std::string>{"tarvelw.cdb"}) << c.name;

        // A clear deletes the file, after which the table saves again.
        ClearCustomDatabase(path, database);
        EXPECT_TRUE(database.understood) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        EXPECT_TRUE(SaveCustomDatabase(path, database)) << c.name;
        // The edit stored above is gone as well, since clearing empties the table along with
        // deleting the file. Only the header is left to save.
        EXPECT_EQ(ReadText(path), kHeader) << c.name;
    }
}

// With nothing in the file but line ends, blanks or a byte-order mark, a save has nothing to lose.
// This is the counterpart of the file cut short after its title, which does hold text and is
// therefore kept.
TEST(CustomDatabase, FileOfNothingButBlanksIsAnEmptyTable) {
    for (const std::string text : {"", "\r\n", "  \t\r\n\n\r", "\xEF\xBB\xBF", "\xEF\xBB\xBF \r\n"}) {
        TempDir dir;
        const std::string path = dir.File("tarvelw.cdb");
        WriteText(path, text);
        CustomDatabase database;
        LoadCustomDatabase(path, database);
        // PrintToString escapes the line ends and the mark, which would be invisible or break up
        // the message otherwise.
        EXPECT_TRUE(database.understood) << ::testing::PrintToString(text);
        EXPECT_TRUE(StoreCustomRecord(database, Entry(1, "One")));
        EXPECT_TRUE(SaveCustomDatabase(path, database));
        EXPECT_EQ(ReadText(path), kHeader + "00000001|One|0|0|0\r\n");
    }
}

TEST(CustomDatabase, FileThatCannotBeReadIsNotUnderstood) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("dir.cdb"));
    WriteText(dir.File("locked.cdb"), kHeader + "00000001|One|0|0|0\r\n");
    ::chmod(dir.File("locked.cdb").c_str(), 0);
    std::vector<std::string> paths = {dir.File("dir.cdb")};
    // Root can read a file whatever its mode, so the locked file is tried only when this process
    // really is refused. The folder in its place works for every user.
    if (::access(dir.File("locked.cdb").c_str(), R_OK) != 0) paths.push_back(dir.File("locked.cdb"));
    for (const std::string& path : paths) {
        CustomDatabase database;
        LoadCustomDatabase(path, database);
        EXPECT_FALSE(database.understood) << path;
        EXPECT_FALSE(SaveCustomDatabase(path, database)) << path;
    }
    ::chmod(dir.File("locked.cdb").c_str(), 0600);
    // The mode had to be restored before this read. The text shows that the refused save left the
    // file as it was.
    EXPECT_EQ(ReadText(dir.File("locked.cdb")), kHeader + "00000001|One|0|0|0\r\n");
    // A missing file is an empty table that a save creates; loading it after one that was not
    // understood makes the table understood again.
    CustomDatabase database;
    // The same table is loaded twice on purpose: the mark left by the first load must be reset by
    // the second, or a good file could never be saved again.
    LoadCustomDatabase(dir.File("dir.cdb"), database);
    LoadCustomDatabase(dir.File("none.cdb"), database);
    EXPECT_TRUE(database.understood);
    EXPECT_TRUE(SaveCustomDatabase(dir.File("none.cdb"), database));
    EXPECT_EQ(ReadText(dir.File("none.cdb")), kHeader);
}

TEST(CustomDatabase, MissingFileGivesAnEmptyTable) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("dir.cdb"));
    WriteText(dir.File("full.cdb"), "[db]\r\n0a1b2c3d|Game|1|2|0\r\n");
    // The table is filled first, so that a load which finds nothing to read has to drop the
    // earlier records and their lookup entries, and does not simply leave the table alone.
    for (const std::string& path : {dir.File("none.cdb"), dir.File("dir.cdb")}) {
        CustomDatabase database;
        LoadCustomDatabase(dir.File("full.cdb"), database);
        LoadCustomDatabase(path, database);
        EXPECT_EQ(database.count(), 0) << path;
        EXPECT_EQ(FindCustomRecord(database, 0x0a1b2c3d), nullptr) << path;
    }
}

TEST(CustomDatabase, SavesHeaderAndRecordLines) {
    CustomDatabase database;
    TempDir dir;
    const std::string path = dir.File("tarvelw.cdb");
    ASSERT_TRUE(SaveCustomDatabase(path, database));
    EXPECT_EQ(ReadText(path), "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n");

    StoreCustomRecord(database, Entry(0x0a1b2c3d, "My Game", 33, 12, 0));
    // The numbers are written as signed decimals, so all bits set comes out as -1 and the top bit
    // alone as -2147483648. The double blank in the name must survive too.
    StoreCustomRecord(database, Entry(0x00000001, "Other  Game (U)", 0xFFFFFFFFu, 0x80000000u, 1));
    ASSERT_TRUE(SaveCustomDatabase(path, database));
    EXPECT_EQ(ReadText(path),
              "# TARVELW Custom DataBase INI\r\n"
              "\r\n"
              "[db]\r\n"
              "0a1b2c3d|My Game|33|12|0\r\n"
              "00000001|Other  Game (U)|-1|-2147483648|1\r\n");

    // Read into a second table, so that each field has to come from the file and not from what is
    // still in memory.
    CustomDatabase read;
    LoadCustomDatabase(path, read);
    ASSERT_EQ(read.count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.records[i].crcText, database.records[i].crcText);
        EXPECT_EQ(read.records[i].name, database.records[i].name);
        EXPECT_EQ(read.records[i].flags, database.records[i].flags);
        EXPECT_EQ(read.records[i].follow, database.records[i].follow);
        EXPECT_EQ(read.records[i].excluded, database.records[i].excluded);
    }
}

TEST(CustomDatabase, StoreUpdatesInPlaceAndDeleteKeepsTheOrder) {
    CustomDatabase database;
    EXPECT_TRUE(StoreCustomRecord(database, Entry(1, "One")));
    EXPECT_TRUE(StoreCustomRecord(database, Entry(2, "Two")));
    EXPECT_TRUE(StoreCustomRecord(database, Entry(3, "Three")));
    // CRC 1 is in the table already, so its record is overwritten where it stands and no fourth
    // one is added.
    EXPECT_TRUE(StoreCustomRecord(database, Entry(1, "One again", 4, 5, 1)));
    EXPECT_EQ(Names(database), (std::vector<std::string>{"00000001=One again", "00000002=Two", "00000003=Three"}));
    EXPECT_EQ(database.records[0].flags, 4);
    EXPECT_EQ(database.records[0].follow, 5);
    EXPECT_EQ(database.records[0].excluded, 1);

    // Deleting a CRC that is not in the table changes nothing.
    DeleteCustomRecord(database, Entry(9, "absent"));
    EXPECT_EQ(database.count(), 3);
    // Only the CRC decides which record goes; the empty title plays no part.
    DeleteCustomRecord(database, Entry(1, ""));
    EXPECT_EQ(Names(database), (std::vector<std::string>{"00000002=Two", "00000003=Three"}));
    // "Three" has moved from position 2 to position 1, so a lookup by remembered positions has to
    // follow the move.
    ASSERT_NE(FindCustomRecord(database, 3), nullptr);
    EXPECT_EQ(FindCustomRecord(database, 3)->name, "Three");
    EXPECT_EQ(FindCustomRecord(database, 1), nullptr);
    EXPECT_TRUE(StoreCustomRecord(database, Entry(1, "Back")));
    // A record stored again after its deletion counts as new and goes to the end, not back to its
    // former place.
    EXPECT_EQ(Names(database), (std::vector<std::string>{"00000002=Two", "00000003=Three", "00000001=Back"}));
}

// The table can be used straight away after a clear: the next save creates the file again with the
// header alone.
TEST(CustomDatabase, ClearEmptiesTheTableAndRemovesTheFile) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.cdb");
    CustomDatabase database;
    StoreCustomRecord(database, Entry(1, "One"));
    ASSERT_TRUE(SaveCustomDatabase(path, database));
    ClearCustomDatabase(path, database);
    EXPECT_EQ(database.count(), 0);
    EXPECT_EQ(FindCustomRecord(database, 1), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
    ClearCustomDatabase(path, database);  // no file: nothing to report
    ASSERT_TRUE(SaveCustomDatabase(path, database));
    EXPECT_EQ(ReadText(path), "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n");
}

TEST(CustomDatabase, BarAndLineBreaksBecomeBlanks) {
    // The format has no escaping: a "|" or a line break in a name would split its record.
    CustomDatabase database;
    // Each character is replaced by itself, so the bar and the LF give one blank each while CR LF
    // gives two.
    StoreCustomRecord(database, Entry(1, "A|B\r\nC\nD"));
    EXPECT_EQ(database.records[0].name, "A B  C D");
    CustomDbRecord byHand;
    byHand.crcText = "00000002";
    byHand.name = "x|y\nz";
    // This record does not pass through StoreCustomRecord, so its name still holds the bar and the
    // line break. Formatting has to replace them as well, or the record would be split in the
    // file.
    database.records.push_back(byHand);
    database.Reindex();
    EXPECT_EQ(FormatCustomDatabase(database),
              "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n00000001|A B  C D|0|0|0\r\n00000002|x y z|0|0|0\r\n");
}

TEST(CustomDatabase, RecordsPastTheLimitAreNotTaken) {
    std::string text = "[db]\r\n";
    // The CRCs count up from 0, so the table takes 0 to kMaxDatabaseRecords - 1, and
    // kMaxDatabaseRecords is the first CRC left out.
    for (int i = 0; i < kMaxDatabaseRecords + 6; ++i) {
        char line[48];
        // The buffer is large enough for any int: 8 hex digits, 6 characters up to the number, at
        // most 11 for the number itself, then 8 more and the NUL make 34.
        std::snprintf(line, sizeof line, "%08x|Game %d|0|0|0\r\n", static_cast<unsigned>(i), i);
        text += line;
    }
    TempDir dir;
    WriteText(dir.File("big.cdb"), text);
    CustomDatabase database;
    LoadCustomDatabase(dir.File("big.cdb"), database);
    EXPECT_EQ(database.count(), kMaxDatabaseRecords);
    EXPECT_EQ(FindCustomRecord(database, kMaxDatabaseRecords), nullptr);

    // A new CRC is refused with false and leaves the count as it is, whereas the update below
    // needs no room of its own.
    EXPECT_FALSE(StoreCustomRecord(database, Entry(kMaxDatabaseRecords, "One too many")));
    EXPECT_EQ(database.count(), kMaxDatabaseRecords);
    EXPECT_TRUE(StoreCustomRecord(database, Entry(5, "Updated")));  // a full table still updates
    EXPECT_EQ(FindCustomRecord(database, 5)->name, "Updated");
}

// Lines that no longer fit into the table are kept as raw text and written back after the records,
// so that loading and saving a file that is too long does not shorten it.
TEST(CustomDatabase, LinesPastTheLimitAreSavedAsTheyStand) {
    std::string records;
    // Fills the table exactly, so every line of past lies beyond the limit. The flags vary with i
    // % 7, so that records exchanged with one another would show.
    for (int i = 0; i < kMaxDatabaseRecords; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "%08x|Game %d|%d|0|0\r\n", static_cast<unsigned>(i), i, i % 7);
        records += line;
    }
    // The lines past the limit, each with the line end it has in the file and what a save writes.
    const std::string past =
        "00004000|Past the limit|1|2|1\r\n"
        "00004001|LF only\n"
        "\r\n"
        "  not a record at all  \r\n"
        "00004002|Na\0me|3|4|0\r\n"
        "00004003|Lone\rCR|1|1|1\n"
        "00004004|"s +
        std::string(1500, 'n') +
        "|1|1|1\r\n"
        "00004005|Last, no line end\r"s;
    // Only the line ends differ from past: each becomes CR LF. The NUL, the CR inside a line, the
    // outer blanks and the 1500 letters stay, as none of these lines is parsed. The last line has
    // no LF, so its CR counts as text and is followed by a CR LF of its own.
    const std::string saved =
        "00004000|Past the limit|1|2|1\r\n"
        "00004001|LF only\r\n"
        "\r\n"
        "  not a record at all  \r\n"
        "00004002|Na\0me|3|4|0\r\n"
        "00004003|Lone\rCR|1|1|1\r\n"
        "00004004|"s +
        std::string(1500, 'n') +
        "|1|1|1\r\n"
        "00004005|Last, no line end\r\r\n"s;
    TempDir dir;
    const std::string path = dir.File("tarvelw.cdb");
    WriteText(path, kHeader + records + past);
    CustomDatabase database;
    LoadCustomDatabase(path, database);
    ASSERT_EQ(database.count(), kMaxDatabaseRecords);
    // The empty line and the one that is no record count as well: six lines that start with a CRC
    // and these two.
    EXPECT_EQ(database.unloadedLines.size(), 8u);
    EXPECT_EQ(FindCustomRecord(database, 0x4000), nullptr);
    // The CRC stands in one of the kept lines, but these are not searched for an update, so the
    // edit needs a free place and there is none.
    EXPECT_FALSE(StoreCustomRecord(database, Entry(0x4000, "No room")));
    ASSERT_TRUE(SaveCustomDatabase(path, database));
    EXPECT_EQ(ReadText(path), kHeader + records + saved);

    // An edit changes its record and leaves the lines past the limit where they are.
    DeleteCustomRecord(database, Entry(0, ""));
    EXPECT_TRUE(StoreCustomRecord(database, Entry(0x5000, "New")));
    ASSERT_TRUE(SaveCustomDatabase(path, database));
    // The substr drops the first line, which is the deleted record 0. The new record takes the
    // place that became free in the table and is written after the last loaded one, ahead of the
    // kept lines, which do not move up.
    EXPECT_EQ(ReadText(path), kHeader + records.substr(records.find('\n') + 1) + "00005000|New|0|0|0\r\n" + saved);

    // A second load and save changes nothing more.
    const std::string once = ReadText(path);
    // One record was deleted and one added, so the table is exactly full again and the same eight
    // lines lie past the limit. They have to replace the ones held from the first load; adding to
    // them would make the file grow with each round.
    LoadCustomDatabase(path, database);
    ASSERT_TRUE(SaveCustomDatabase(path, database));
    EXPECT_EQ(ReadText(path), once);

    // The kept lines have to go too, or the next save would bring them back into a cleared file.
    ClearCustomDatabase(path, database);
    EXPECT_TRUE(database.unloadedLines.empty());
    EXPECT_EQ(FormatCustomDatabase(database), kHeader);
}

TEST(CustomDatabase, TableChangedByHandIsFound) {
    CustomDatabase database;
    StoreCustomRecord(database, Entry(1, "Stored"));
    CustomDbRecord record;
    record.crcText = "00000002";
    record.name = "By Hand";
    // Inserting at the front without a Reindex moves "Stored" from position 0 to 1. A lookup must
    // therefore check the position it remembers against the record there, and the delete below
    // must not remove the record that now stands at 0.
    database.records.insert(database.records.begin(), record);
    ASSERT_NE(FindCustomRecord(database, 1), nullptr);
    EXPECT_EQ(FindCustomRecord(database, 1)->name, "Stored");
    ASSERT_NE(FindCustomRecord(database, 2), nullptr);
    EXPECT_EQ(FindCustomRecord(database, 2)->name, "By Hand");
    DeleteCustomRecord(database, Entry(1, ""));
    EXPECT_EQ(Names(database), std::vector<std::string>{"00000002=By Hand"});
}

TEST(CustomDatabase, FailedSaveKeepsTheOldFile) {
    CustomDatabase database;
    StoreCustomRecord(database, Entry(1, "One"));
    // Counted during each case, checked once the file-size limit of the full disk is lifted.
    std::vector<int> countsAfter;
    // The helper calls this for each of its ways to make a save fail, each time with the path to
    // write. The table is shared by all calls, so damage done by one failed save would show in the
    // counts of later ones.
    testing::ExpectFailedSavesKeepTheOldFile("tarvelw.cdb", "[db]\r\n", [&](const std::string& path) {
        const bool saved = SaveCustomDatabase(path, database);
        countsAfter.push_back(database.count());
        return saved;
    });
    // Without this, a helper that never made the call would leave the loop below with nothing to
    // check and the test would pass.
    EXPECT_FALSE(countsAfter.empty());
    for (const int count : countsAfter) EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace tarvelin
