// The main database: record lines field by field, the marker line, look-ups by key text, limits.
#include "database/MainDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/LineReader.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::Joined;
using testing::TempDir;
using testing::WriteText;

using namespace std::string_literals;

// A file is cut in two by the line that equals this text exactly: what comes before it is
// preamble, what comes after it is records. The cases below build near misses from it by adding a
// blank, a NUL or padding.
const std::string kMarker = "- Sprite following Variables";

// Parses single lines without a file. Fields that are absent come out as an empty text or 0, so a
// line cut off anywhere is still a record and never an error.
TEST(MainDatabase, RecordLineFields) {
    struct Case {
        std::string line;
        std::string crcText, name;
        int32_t flags, follow;
        std::string comment;
    };
    // A blank ends a number just as the bar does, so "33 12" gives flags 33 and follow 12. The
    // first parenthesis after the name starts the comment, which keeps its closing one: "5(x)"
    // gives flags 5, follow 0 and comment "x)". Parentheses in the name belong to the name. A
    // further field before the comment is dropped, as the 3 in "1|2|3 (c)". Long texts are cut one
    // by one: 600 characters leave 494 of a name and 511 of a comment.
    const Case cases[] = {
        {"1234abcd|Some Game (U)|3|12 (needs PAL)", "1234abcd", "Some Game (U)", 3, 12, "needs PAL)"},
        {"1234abcd|Some Game|33 12", "1234abcd", "Some Game", 33, 12, ""},
        {"1234abcd|Some Game|5(x)", "1234abcd", "Some Game", 5, 0, "x)"},
        {"1234abcd|Some Game|33|12", "1234abcd", "Some Game", 33, 12, ""},
        {"1234abcd|Some Game", "1234abcd", "Some Game", 0, 0, ""},
        {"1234abcd|Game (U) [!]|1|2", "1234abcd", "Game (U) [!]", 1, 2, ""},
        {"1234abcd|Game (U)|1|2|(c) x", "1234abcd", "Game (U)", 1, 2, "c) x"},
        {"1234abcd|Game|1|2|3 (c)", "1234abcd", "Game", 1, 2, "c)"},
        {"1234abcd|Game|-5|-7", "1234abcd", "Game", -5, -7, ""},
        {"1234abcd|Game| 7|8", "1234abcd", "Game", 0, 7, ""},  // the blank ends the flags field
        {"1234abcd|Game|x|y (z)", "1234abcd", "Game", 0, 0, "z)"},
        {"1234abcd|Game|", "1234abcd", "Game", 0, 0, ""},
        {"1234abcd", "1234abcd", "", 0, 0, ""},
        {"", "", "", 0, 0, ""},
        {"1234ABCD|Caps|1|1", "1234ABCD", "Caps", 1, 1, ""},
        {"1234abcd|" + std::string(600, 'n'), "1234abcd", std::string(494, 'n'), 0, 0, ""},
        {"1234abcd|N|1|2 (" + std::string(600, 'c'), "1234abcd", "N", 1, 2, std::string(511, 'c')},
    };
    for (const auto& c : cases) {
        const MainDbRecord record = ParseMainRecordLine(c.line);
        EXPECT_EQ(record.crcText, c.crcText) << c.line;
        EXPECT_EQ(record.name, c.name) << c.line;
        EXPECT_EQ(record.flags, c.flags) << c.line;
        EXPECT_EQ(record.follow, c.follow) << c.line;
        EXPECT_EQ(record.comment, c.comment) << c.line;
    }
}

// Checks the count and the look-ups apart, because a line may take a place among the records and
// still be out of reach for every look-up.
TEST(MainDatabase, LoadsThePartAfterTheMarker) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int count;
        std::vector<std::pair<uint32_t, const char*>> lookups;  // nullptr: not found
    };
    // A look-up compares text, the CRC being written as eight lower-case hex digits: 0xabcd finds
    // "0000abcd" but not "abcd", and 0x1234abcd does not find "1234ABCD". Such records still
    // count. So does an empty line, whose empty key is not taken for CRC 0, while "00000000" is a
    // key like the others.
    const Case cases[] = {
        {"records after the preamble",
         {"any preamble", "1234abcd|Not A Record|1|1", kMarker, "1234abcd|First|1|2", "0000abcd|Second"},
         2,
         {{0x1234abcd, "First"}, {0xabcd, "Second"}}},
        {"marker with a trailing blank", {kMarker + " ", "1234abcd|First"}, 0, {{0x1234abcd, nullptr}}},
        {"marker with a leading blank", {" " + kMarker, "1234abcd|First"}, 0, {{0x1234abcd, nullptr}}},
        {"no marker", {"1234abcd|First"}, 0, {{0x1234abcd, nullptr}}},
        {"capital CRC text", {kMarker, "1234ABCD|Caps"}, 1, {{0x1234abcd, nullptr}}},
        {"short or long CRC text", {kMarker, "abcd|Short", "00001234a|Long"}, 2, {{0xabcd, nullptr}, {0x1234, nullptr}}},
        {"duplicates: the first wins", {kMarker, "1234abcd|First", "1234abcd|Second"}, 2, {{0x1234abcd, "First"}}},
        {"empty line takes a place", {kMarker, "", "1234abcd|After"}, 2, {{0x1234abcd, "After"}, {0, nullptr}}},
        {"a second marker is a record", {kMarker, kMarker, "1234abcd|After"}, 2, {{0x1234abcd, "After"}}},
        {"zero CRC", {kMarker, "00000000|Tiny"}, 1, {{0, "Tiny"}}},
        {"marker ended by a NUL",
         {"x", kMarker + "\0"s + std::string(200, 'x'), "1234abcd|After"},
         1,
         {{0x1234abcd, "After"}}},
        {"marker in a longer line", {kMarker + std::string(200, ' '), "1234abcd|After"}, 0, {{0x1234abcd, nullptr}}},
        {"long preamble lines",
         {std::string(100000, 'p'), "", std::string(70, 'q'), kMarker, "1234abcd|After"},
         1,
         {{0x1234abcd, "After"}}},
    };
    TempDir dir;
    const std::string path = dir.File("tarvelw.mdb");
    // Both line ends have to give the same records. A CR left on the line would make the marker
    // unequal to its text, and the count would be 0.
    for (const char* lineEnd : {"\r\n", "\n"}) {
        for (const auto& c : cases) {
            WriteText(path, Joined(c.lines, lineEnd));
            MainDatabase database;
            // A file without a marker is no failure: the load returns true and sets loaded to 1,
            // with a count of 0.
            ASSERT_TRUE(LoadMainDatabase(path, database));
            EXPECT_EQ(database.loaded, 1) << c.name;
            EXPECT_EQ(database.count(), c.count) << c.name;
            for (const auto& [crc, name] : c.lookups) {
                const MainDbRecord* record = FindMainRecord(database, crc);
                if (!name) {
                    EXPECT_EQ(record, nullptr) << c.name << " " << crc;
                } else {
                    ASSERT_NE(record, nullptr) << c.name << " " << crc;
                    EXPECT_EQ(record->name, name) << c.name;
                }
            }
        }
    }
}

// Tests the reader by itself. Small chunks put the border at different places, also between a CR
// and its LF, and the lines must not depend on that.
TEST(MainDatabase, LinesAreTheSameWhereverTheChunksEnd) {
    struct Line {
        std::string text;
        const char* end;
    };
    struct Case {
        const char* name;
        std::string file;
        // Whether a CR without an LF after it ends a line; if not, it is part of the text.
        bool loneCr;
        std::vector<Line> lines;
    };
    // With lone CRs kept, "a\rb\r\r\n" is the text "a\rb\r" and the end "\r\n": only the CR next
    // to the LF belongs to the line end. With lone CRs ending lines, "c\n\rd\r" gives "c", an
    // empty line and "d". The s suffix on the literals keeps the text after an embedded NUL.
    const Case cases[] = {
        {"CR LF and LF", "ab\r\ncd\n\r\nef", false, {{"ab", "\r\n"}, {"cd", "\n"}, {"", "\r\n"}, {"ef", ""}}},
        {"a lone CR stays in the line", "a\rb\r\r\nc\r", false, {{"a\rb\r", "\r\n"}, {"c\r", ""}}},
        {"NUL bytes stay in the line", "a\0b\n\0\r\n"s, false, {{"a\0b"s, "\n"}, {"\0"s, "\r\n"}}},
        {"lone CRs end lines",
         "a\rb\r\nc\n\rd\r",
         true,
         {{"a", "\r"}, {"b", "\r\n"}, {"c", "\n"}, {"", "\r"}, {"d", "\r"}}},
        {"an empty file has no line", "", false, {}},
        {"a line end alone is an empty line", "\n", false, {{"", "\n"}}},
    };
    TempDir dir;
    const std::string path = dir.File("lines.txt");
    for (const auto& c : cases) {
        WriteText(path, c.file);
        // With chunks of one byte a CR is the last byte of its chunk, so the reader must fetch the
        // next one before it can tell what the CR means.
        for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
            LineReader file(path, chunk);
            ASSERT_TRUE(file.IsOpen());
            file.SetLoneCrEndsLines(c.loneCr);
            std::string line;
            for (const Line& expected : c.lines) {
                ASSERT_TRUE(file.NextLine(line));
                EXPECT_EQ(line, expected.text);
                EXPECT_EQ(file.LastLineEnd(), expected.end);
                EXPECT_FALSE(file.LastLineCut());
            }
            // Reaching the end is not a failure, and the bytes consumed include the line ends, so
            // they add up to the file's size.
            EXPECT_FALSE(file.NextLine(line));
            EXPECT_EQ(file.Consumed(), c.file.size());
            EXPECT_FALSE(file.Failed());
        }
    }
}

TEST(MainDatabase, LinesCutShortAreReadPast) {
    struct Case {
        std::string file;
        // The most characters that a line may keep; its line end is not counted.
        std::size_t kept;
        std::vector<std::pair<std::string, bool>> lines;  // what is kept, and whether it was cut
    };
    // With a limit of 3, "abc\r\n" is whole, since its CR belongs to the line end, but "abc\r\r\n"
    // and "abc\r" are cut, since there a CR is a fourth character of text. The rest of a cut line
    // is skipped, so "xy" follows "abc" and not "def". With a limit of 0 just an empty line is
    // whole.
    const Case cases[] = {
        {"abcdef\r\nxy\n", 3, {{"abc", true}, {"xy", false}}},
        {"abc\r\nabcd\n", 3, {{"abc", false}, {"abc", true}}},
        {"abc\r\r\n", 3, {{"abc", true}}},
        {"abc\r", 3, {{"abc", true}}},
        {"\r\n", 0, {{"", false}}},
        {"a\n", 0, {{"", true}}},
    };
    TempDir dir;
    const std::string path = dir.File("lines.txt");
    for (const auto& c : cases) {
        WriteText(path, c.file);
        for (std::size_t chunk = 1; chunk <= 5; ++chunk) {
            SCOPED_TRACE(::testing::PrintToString(c.file) + ", chunks of " + std::to_string(chunk));
            LineReader file(path, chunk);
            std::string line;
            for (const auto& [kept, cut] : c.lines) {
                ASSERT_TRUE(file.NextLine(line, c.kept));
                EXPECT_EQ(line, kept);
                EXPECT_EQ(file.LastLineCut(), cut);
            }
            EXPECT_FALSE(file.NextLine(line, c.kept));
        }
    }
    EXPECT_FALSE(LineReader(dir.File("missing")).IsOpen());
    // A directory must count as not open, although on Linux a plain open for reading succeeds on
    // one.
    EXPECT_FALSE(LineReader(dir.Dir()).IsOpen());
}

TEST(MainDatabase, LastLineCountsWithoutItsLineEnd) {
    TempDir dir;
    WriteText(dir.File("tarvelw.mdb"), kMarker + "\r\n1234abcd|Last|7|8 (end)");
    MainDatabase database;
    ASSERT_TRUE(LoadMainDatabase(dir.File("tarvelw.mdb"), database));
    ASSERT_EQ(database.count(), 1);
    EXPECT_EQ(database.records[0].comment, "end)");
}

TEST(MainDatabase, AFileThatCannotBeReadLeavesItEmpty) {
    TempDir dir;
    WriteText(dir.File("full.mdb"), kMarker + "\n1234abcd|Game\n");
    std::filesystem::create_directory(dir.File("dir.mdb"));
    for (const std::string& path : {dir.File("none.mdb"), dir.File("dir.mdb")}) {
        MainDatabase database;
        // Starts from a filled database, so that the zeros below can come only from the failed
        // load.
        ASSERT_TRUE(LoadMainDatabase(dir.File("full.mdb"), database));
        EXPECT_FALSE(LoadMainDatabase(path, database)) << path;  // a reload empties what the last load left
        EXPECT_EQ(database.loaded, 0) << path;
        EXPECT_EQ(database.count(), 0) << path;
        EXPECT_EQ(FindMainRecord(database, 0x1234abcd), nullptr) << path;
    }
}

TEST(MainDatabase, RecordsPastTheLimitAreNotTaken) {
    std::string text = kMarker + "\r\n";
    // The key is the number in hex and the name holds it in decimal, so the last record taken is
    // 00003fff with "Game 16383", and 00004000 is the first one left out. The load still succeeds.
    for (int i = 0; i < kMaxDatabaseRecords + 6; ++i) {
        // The longest line, such as "00004005|Game 16389" with CR LF, takes 21 characters and the
        // closing NUL.
        char line[32];
        std::snprintf(line, sizeof line, "%08x|Game %d\r\n", static_cast<unsigned>(i), i);
        text += line;
    }
    TempDir dir;
    WriteText(dir.File("big.mdb"), text);
    MainDatabase database;
    ASSERT_TRUE(LoadMainDatabase(dir.File("big.mdb"), database));
    EXPECT_EQ(database.count(), kMaxDatabaseRecords);
    ASSERT_NE(FindMainRecord(database, kMaxDatabaseRecords - 1), nullptr);
    EXPECT_EQ(FindMainRecord(database, kMaxDatabaseRecords - 1)->name, "Game 16383");
    EXPECT_EQ(FindMainRecord(database, kMaxDatabaseRecords), nullptr);
}

// Records may be added without the loader. The look-up must find them before Reindex() is called
// as well as after it, and give the first of two equal keys both times.
TEST(MainDatabase, TableFilledByHandIsFound) {
    MainDatabase database;
    MainDbRecord record;
    record.crcText = "1234abcd";
    record.name = "By Hand";
    database.records.push_back(record);
    database.records.push_back(record);
    database.records[1].name = "Second";
    ASSERT_NE(FindMainRecord(database, 0x1234abcd), nullptr);
    EXPECT_EQ(FindMainRecord(database, 0x1234abcd)->name, "By Hand");
    database.Reindex();
    // Compares addresses: the result points into records itself, so it is good only while that
    // element stays where it is.
    EXPECT_EQ(FindMainRecord(database, 0x1234abcd), &database.records[0]);
    EXPECT_EQ(FindMainRecord(database, 0x1234abce), nullptr);
}

}  // namespace
}  // namespace tarvelin
