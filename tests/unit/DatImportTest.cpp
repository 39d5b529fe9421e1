// Importing ROM-set DATs into a main database file: which rows count, the file's bytes, merging into an
// existing file, and that the loader reads the result back.
#include "database/DatImport.h"

#include <gtest/gtest.h>

#include <optional>

#include "TestFiles.h"
#include "catalogue/RomIdentity.h"
#include "database/MainDatabase.h"
#include "settings/Settings.h"

namespace tarvelin {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Logiqx XML whose header names a header-skip rule: its CRCs leave the iNES header out.
const char* const kXmlSkipsHeader = R"dat(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "datafile.dtd">
<datafile>
	<header>
		<name>Nintendo - Nintendo Entertainment System</name>
		<description>Nintendo - Nintendo Entertainment System</description>
		<clrmamepro header="nes-header.xml"/>
	</header>
	<game name="Alpha (USA)">
		<description>Alpha (USA)</description>
		<rom name="Alpha (USA).nes" size="40960" crc="1A2B3C4D"/>
	</game>
	<game name="Beta | Gamma &amp; Delta (Europe)">
		<rom name="Beta.nes" size="24576" crc="0000abcd"/>
	</game>
	<game name="Alpha (USA) (Rev 1)">
		<rom name="Alpha (USA) (Rev 1).nes" size="40960" crc="1a2b3c4d"/>
	</game>
	<game name="Still Headered">
		<rom name="Still Headered.nes" size="40976" crc="deadbeef"/>
	</game>
	<game name="Not Dumped">
		<rom name="Not Dumped.nes" size="8192" status="nodump"/>
	</game>
	<game name="Broken&#10;Line">
		<rom name="Broken.nes" size="16384" crc="ABC"/>
	</game>
	<game name="">
		<rom name="Nameless Game.nes" size="16384" crc="feedf00d"/>
	</game>
</datafile>
)dat";

// The expected records of kXmlSkipsHeader.
const char* const kXmlRecords =
    "1a2b3c4d|Alpha (USA)|0|0\r\n"
    "0000abcd|Beta   Gamma & Delta (Europe)|0|0\r\n"
    "00000abc|Broken Line|0|0\r\n"
    "feedf00d|Nameless Game|0|0\r\n";

// The clrmamepro text form of a headered set, with one headerless ".unh" row.
const char* const kTextHeadered = R"dat(clrmamepro (
	name "NES Complete Set"
	description "NES Complete Set"
)

game (
	name "Alpha (U)"
	description "Alpha (U)"
	rom ( name "Alpha (U).nes" size 40976 crc 11111111 )
	rom ( name "Alpha (U).unh" size 40960 crc 22222222 )
)

game (
	name "Epsilon (E)"
	rom ( name Epsilon.nes size 24592 crc 33333333 )
)
)dat";

// The clrmamepro text form with a header-skip rule.
const char* const kTextSkipsHeader = R"dat(clrmamepro (
	name "NES"
	header "nes-header.xml"
)
game (
	name "Zeta (J) [!]"
	rom ( name "Zeta (J) [!].nes" size 131072 crc 9ABCDEF0 )
)
game ( name "Eta|Theta" rom ( name "Eta.nes" size 65536 crc 0badf00d ) )
)dat";

// A headerless set that says so in its name, without a skip rule.
const char* const kXmlHeaderlessSet = R"dat(<?xml version="1.0"?>
<datafile>
	<header><name>Nintendo - Nintendo Entertainment System (Headerless)</name></header>
	<machine name="Iota (World)"><rom name="Iota (World).nes" size="32768" crc="44444444"/></machine>
</datafile>
)dat";

// Builds the three lines that open a freshly created database; a test appends the expected records
// directly after them. The last of the three is the marker line: an existing file without it is
// refused, as the "database without the marker" case further down shows. Each line ends in CRLF,
// and so do the records that follow.
std::string Preamble(const std::string& datName) {
    return "Tarvelin main database, imported from " + datName + "\r\n"
           "One known ROM a line: crc|name|flags|follow (comment)\r\n"
           "- Sprite following Variables\r\n";
}

TEST(DatImport, NewDatabaseIsWrittenByteForByte) {
    // Compares the whole file rather than single records, so a change in the preamble, the line
    // ends, the record order or the key's letter case shows up here. The counts are checked one by
    // one, and a count that a case doesn't name is expected to be zero.
    struct Case {
        const char* name;
        const char* dat;
        std::string expected;
        DatImportCounts counts;
    };
    // The first DAT has seven games: four are added, "Rev 1" repeats the first CRC in lower case,
    // "Still Headered" is 40976 bytes, which is 40960 plus a 16-byte header, and "Not Dumped" has
    // no CRC. The short CRC "ABC" is padded to "00000abc", and the empty game name falls back to
    // the ROM's name without its extension. In the second DAT, 40976 and 24592 are both 16 over a
    // multiple of 1024, so only the ".unh" row counts.
    const Case cases[] = {
        {"Logiqx, header-skip rule", kXmlSkipsHeader,
         Preamble("Nintendo - Nintendo Entertainment System") + kXmlRecords,
         {.added = 4, .headered = 1, .duplicates = 1, .noCrc = 1}},
        {"clrmamepro, headered set with a .unh row", kTextHeadered,
         Preamble("NES Complete Set") + "22222222|Alpha (U)|0|0\r\n", {.added = 1, .headered = 2}},
        {"clrmamepro, header-skip rule", kTextSkipsHeader,
         Preamble("NES") + "9abcdef0|Zeta (J) [!]|0|0\r\n0badf00d|Eta Theta|0|0\r\n", {.added = 2}},
        {"Logiqx, headerless set by name", kXmlHeaderlessSet,
         Preamble("Nintendo - Nintendo Entertainment System (Headerless)") + "44444444|Iota (World)|0|0\r\n",
         {.added = 1}},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the database absent before the import. With a shared
        // folder the second case would merge into the first one's file, and created would be
        // false.
        TempDir dir;
        WriteText(dir.File("set.dat"), c.dat);
        const std::string database = dir.File("tarvelw.mdb");
        const DatImportResult result = ImportDat(dir.File("set.dat"), database);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_TRUE(result.created && result.written) << c.name;
        EXPECT_EQ(ReadText(database), c.expected) << c.name;
        EXPECT_EQ(result.counts.added, c.counts.added) << c.name;
        EXPECT_EQ(result.counts.kept, c.counts.kept) << c.name;
        EXPECT_EQ(result.counts.headered, c.counts.headered) << c.name;
        EXPECT_EQ(result.counts.duplicates, c.counts.duplicates) << c.name;
        EXPECT_EQ(result.counts.noCrc, c.counts.noCrc) << c.name;
        // Only the DAT and the database may be left, so a temporary file that outlives the import
        // fails the test.
        EXPECT_EQ(testing::NamesIn(dir), (std::vector<std::string>{"set.dat", "tarvelw.mdb"})) << c.name;
    }
}

// A DAT without a header name is called by its path in the preamble. This path holds line feeds
// around a copy of the marker text, which would otherwise stand on a line of its own. Each line
// feed has to become one space, so the path stays within the first line.
TEST(DatImport, ANamelessDatIsNamedByItsPathOnOneLine) {
    TempDir dir;
    const std::string dat = dir.File("odd\n- Sprite following Variables\n.dat");
    // There is no header block and so no skip rule; the ".unh" extension is what lets this row
    // count as headerless.
    WriteText(dat, "game ( name \"Kappa\" rom ( name \"Kappa.unh\" size 8192 crc 55555555 ) )\n");
    ASSERT_TRUE(ImportDat(dat, dir.File("tarvelw.mdb")).ok);
    EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")),
              "Tarvelin main database, imported from " + dir.File("odd - Sprite following Variables .dat") + "\r\n"
              "One known ROM a line: crc|name|flags|follow (comment)\r\n"
              "- Sprite following Variables\r\n"
              "55555555|Kappa|0|0\r\n");
}

// Joins the importer to the loader: what ImportDat writes has to parse into the same CRCs, names
// and fields, with no record lost or added.
TEST(DatImport, LoaderReadsTheImportBack) {
    TempDir dir;
    WriteText(dir.File("set.dat"), kXmlSkipsHeader);
    ASSERT_TRUE(ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb")).ok);
    MainDatabase database;
    Settings settings;
    LoadMainDatabase(dir.File("tarvelw.mdb"), database, settings);
    EXPECT_EQ(database.loaded, 1);
    // Four records match the four rows added. A preamble line taken for a record would raise this
    // number.
    ASSERT_EQ(database.count(), 4);
    const MainDbRecord* beta = FindMainRecord(database, 0x0000abcd);
    ASSERT_NE(beta, nullptr);
    // The DAT name holds " | ", and the bar separates fields in the database. It's written as a
    // space, which makes three in a row; left as it was, it would end the name after "Beta " and
    // shift the fields behind it.
    EXPECT_EQ(beta->name, "Beta   Gamma & Delta (Europe)");
    EXPECT_EQ(beta->flags, 0);
    EXPECT_EQ(beta->follow, 0);
    EXPECT_EQ(beta->comment, "");
    ASSERT_NE(FindMainRecord(database, 0x1a2b3c4d), nullptr);
    // Two games share this CRC, and the first in DAT order gives the name; "Alpha (USA) (Rev 1)"
    // is dropped as the duplicate.
    EXPECT_EQ(FindMainRecord(database, 0x1a2b3c4d)->name, "Alpha (USA)");
    EXPECT_NE(FindMainRecord(database, 0x00000abc), nullptr);
    // This is the CRC of the row that still has its header. ROMs are identified by the bytes after
    // the header, so such a key could not match and is left out.
    EXPECT_EQ(FindMainRecord(database, 0xdeadbeef), nullptr);
}

// A merge must not lose hand edits: names, flags, follow values, comments, blank lines and the
// order of lines all survive, and new records go at the end. A second import of the same DAT then
// has to be a no-op.
TEST(DatImport, MergeKeepsExistingLinesAndAddsNewCrcs) {
    TempDir dir;
    const std::string database = dir.File("tarvelw.mdb");
    // LF line ends and no line end at the last line, as a hand-edited file may have; a record in
    // capitals never matches a ROM, so its CRC counts as new.
    WriteText(database,
              "My database\n"
              "- Sprite following Variables\n"
              "1a2b3c4d|Alpha (U) [!]|3|12 (needs PAL)\n"
              "\n"
              "0000ABCD|Beta (E)|1");
    WriteText(dir.File("set.dat"), kXmlSkipsHeader);
    const DatImportResult result = ImportDat(dir.File("set.dat"), database);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.created);
    EXPECT_TRUE(result.written);
    // Existing lines keep their text, but every line end becomes CRLF. The last line also gets the
    // end it lacked, without which the first new record would run on from "0000ABCD|Beta (E)|1".
    // The 1a2b3c4d line keeps its own name, although the DAT calls that ROM "Alpha (USA)".
    EXPECT_EQ(ReadText(database),
              "My database\r\n"
              "- Sprite following Variables\r\n"
              "1a2b3c4d|Alpha (U) [!]|3|12 (needs PAL)\r\n"
              "\r\n"
              "0000ABCD|Beta (E)|1\r\n"
              "0000abcd|Beta   Gamma & Delta (Europe)|0|0\r\n"
              "00000abc|Broken Line|0|0\r\n"
              "feedf00d|Nameless Game|0|0\r\n");
    // The new CRCs are 0000abcd, 00000abc and feedf00d. The one kept is 1a2b3c4d, which both the
    // file and the DAT have.
    EXPECT_EQ(result.counts.added, 3);
    EXPECT_EQ(result.counts.kept, 1);
    // Skipped() adds up the rows that gave no record: 1 headered, 1 duplicate and 1 without a CRC.
    // Kept rows are not part of it.
    EXPECT_EQ(result.counts.Skipped(), 3);
    EXPECT_EQ(DatImportSummary(result, database),
              "Added 3 ROMs to " + database + ", kept 1, skipped 3 (1 headered, 1 duplicate, 1 without a CRC).");

    // Importing the same DAT again finds nothing new and leaves the file as it is.
    const std::string before = ReadText(database);
    // All four usable rows are now found in the file, 0000abcd through the lower-case line that
    // the first import added. The result is still ok, but written is false, so callers must not
    // read ok as "the file changed".
    const DatImportResult again = ImportDat(dir.File("set.dat"), database);
    ASSERT_TRUE(again.ok);
    EXPECT_FALSE(again.written);
    EXPECT_EQ(again.counts.kept, 4);
    EXPECT_EQ(ReadText(database), before);
    EXPECT_EQ(DatImportSummary(again, database),
              "Nothing to add: " + database + " is unchanged, kept 4, skipped 3 (1 headered, 1 duplicate, 1 without a CRC).");
}

// The importer stops at kMaxDatabaseRecords, so it doesn't write records that the loader would not
// take.
TEST(DatImport, StopsAtTheRecordsTheLoaderTakes) {
    TempDir dir;
    std::string existing = "- Sprite following Variables\r\n";
    // Fills the file to one below the limit. The keys count up from 10000000, so they differ from
    // each other and from the DAT's 9abcdef0 and 0badf00d; a clash would count as kept and leave
    // the limit untested.
    for (int i = 0; i < kMaxDatabaseRecords - 1; ++i) existing += CrcKeyText(0x10000000u + i) + "|Game|0|0\r\n";
    WriteText(dir.File("tarvelw.mdb"), existing);
    WriteText(dir.File("set.dat"), kTextSkipsHeader);
    const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
    ASSERT_TRUE(result.ok);
    // Rows are taken in DAT order: "Zeta" fills the last place and "Eta" goes to overLimit.
    // Reaching the limit is not an error, so ok stays true and the part that fits is written.
    EXPECT_EQ(result.counts.added, 1);
    EXPECT_EQ(result.counts.overLimit, 1);
    EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), existing + "9abcdef0|Zeta (J) [!]|0|0\r\n");
}

// Every refusal has to come before anything is written: no database appears where there was none,
// and an existing one keeps its bytes.
TEST(DatImport, UnusableInputLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        std::optional<std::string> dat;       // nullopt: no DAT file
        std::optional<std::string> database;  // nullopt: no database file; "/": a directory
    };
    // The first eight cases fail on the DAT, the last two on the database while the DAT itself is
    // usable. The nesting case opens eleven blocks inside one another, which is past what the text
    // parser follows.
    const Case cases[] = {
        {"no DAT file", std::nullopt, std::nullopt},
        {"empty DAT", "", std::nullopt},
        {"plain text", "just some words\n", std::nullopt},
        {"XML cut short", "<datafile><game name=\"x\"><rom name=\"x.nes\"", std::nullopt},
        {"XML of another kind", "<html><body>hello</body></html>", std::nullopt},
        {"text block not closed", "clrmamepro ( name \"x\" header \"h\" )\ngame ( name \"x\" rom ( crc 1 )", std::nullopt},
        {"text quote not closed", "game ( name \"x )", std::nullopt},
        {"text nested too deeply", "game ( a ( b ( c ( d ( e ( f ( g ( h ( i ( j ( ) ) ) ) ) ) ) ) ) ) )", std::nullopt},
        {"database without the marker", kTextSkipsHeader, "crc|name\r\n1a2b3c4d|Alpha|0|0\r\n"},
        {"database is a directory", kTextSkipsHeader, "/"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.dat) WriteText(dir.File("set.dat"), *c.dat);
        if (c.database && *c.database == "/") {
            std::filesystem::create_directory(dir.File("tarvelw.mdb"));
        } else if (c.database) {
            WriteText(dir.File("tarvelw.mdb"), *c.database);
        }
        // Taken after the setup and before the import, so a missing DAT or database must still be
        // missing afterwards.
        const auto before = testing::NamesIn(dir);
        const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        EXPECT_EQ(testing::NamesIn(dir), before) << c.name;
        // A directory has no text to compare; for that case the list of names is the check.
        if (c.database && *c.database != "/") {
            EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), *c.database) << c.name;
        }
    }
}

// Calls ParseDat alone, as the cut is made while the rows are read and no file is needed. A cut at
// exactly 494 bytes would keep 0xC3 without its second byte, which is not valid UTF-8, so the name
// ends one byte earlier, at 493.
TEST(DatImport, LongNamesAreCutWhereTheLoaderCutsThemButNotInsideACharacter) {
    // 493 letters, then a two-byte character that would straddle the 494-character field.
    const std::string name = std::string(493, 'a') + "\xC3\xA9" + " (U)";
    const Dat dat = ParseDat("clrmamepro ( header \"h\" )\ngame ( name \"" + name +
                             "\" rom ( name \"x.nes\" size 16384 crc 01234567 ) )\n");
    ASSERT_TRUE(dat.readable) << dat.error;
    ASSERT_EQ(dat.rows.size(), 1u);
    EXPECT_EQ(dat.rows[0].name, std::string(493, 'a'));
    EXPECT_EQ(dat.rows[0].crcKey, "01234567");
    // The header rule "h" in the first block is what marks the row as headerless; the ROM's own
    // name and size don't say so.
    EXPECT_TRUE(dat.rows[0].headerless);
}

}  // namespace
}  // namespace tarvelin
