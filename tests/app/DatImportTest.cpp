// Importing ROM-set DATs into a main database file: which rows count, the file's bytes, merging into an
// existing file, and that the loader reads the result back.
#include "app/DatImportReport.h"
#include "database/CrcKey.h"
#include "database/DatImport.h"
#include "database/DatXmlFilter.h"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include <optional>

#include "database/MainDatabase.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

using namespace std::string_literals;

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

// Parts longer than the reader keeps: a game name, a comment and a processing instruction, each
// ending past it, and a declaration with a comment of its own.
const std::string kXmlLongParts = "<?xml version=\"1.0\"?>\n<?tool " + std::string(6000, 'p') +
                                  "?>\n<!DOCTYPE datafile [ <!-- don't --> <!ELEMENT datafile ANY> ]>\n"
                                  "<datafile><header><clrmamepro header=\"h\"/></header>\n<!--" +
                                  std::string(6000, 'c') + "-- --><game name=\"" + std::string(6000, 'n') +
                                  "\"><rom name=\"" + std::string(6000, 'r') +
                                  ".nes\" size=\"8192\" crc=\"12345678\"/></game></datafile>\n";

// Sets that call themselves headerless only after their games.
const char* const kXmlLateHeader =
    "<datafile><game name=\"Alpha\"><rom name=\"Alpha.nes\" size=\"8192\" crc=\"1\"/></game>"
    "<header><name>Set (Headerless)</name></header></datafile>";
// The text form of the same case. The row is read before anything says that its CRC leaves the
// header out, so it can be judged only once the later block is known.
const char* const kTextLateHeader =
    "game ( name Alpha rom ( name Alpha.nes size 8192 crc 1 ) )\nclrmamepro ( header \"h\" )\n";

// A headerless set that says so in its name, without a skip rule.
const char* const kXmlHeaderlessSet = R"dat(<?xml version="1.0"?>
<datafile>
	<header><name>Nintendo - Nintendo Entertainment System (Headerless)</name></header>
	<machine name="Iota (World)"><rom name="Iota (World).nes" size="32768" crc="44444444"/></machine>
</datafile>
)dat";

// The lines that a newly created database starts with. The last one is the marker line: records
// are looked for after it, and an existing file without it is refused, so its wording must match
// exactly.
std::string Preamble(const std::string& datName) {
    return "Tarvelin main database, imported from " + datName +
           "\r\n"
           "One known ROM a line: crc|name|flags|follow (comment)\r\n"
           "- Sprite following Variables\r\n";
}

// Each case imports into an empty folder, so the whole file is the import's own work and can be
// compared to the last byte, CR LF line ends included.
TEST(DatImport, NewDatabaseIsWrittenByteForByte) {
    struct Case {
        const char* name;
        const char* dat;
        std::string expected;
        // Counts that a row does not name are zero, and they are compared too. The first DAT has
        // seven games: four added, one headered, one duplicate and one without a CRC account for
        // all of them.
        DatImportCounts counts;
    };
    // The first case shows how a record is made. The CRC is lowered and filled up to eight digits,
    // so ABC becomes 00000abc. A "|" in a name becomes a blank because it separates the fields,
    // and so does a line break. A game with an empty name takes the ROM's file name without its
    // extension. In the headered set only the .unh row counts, since the CRCs of the other two
    // include the iNES header.
    const Case cases[] = {
        {"Logiqx, header-skip rule",
         kXmlSkipsHeader,
         Preamble("Nintendo - Nintendo Entertainment System") + kXmlRecords,
         {.added = 4, .headered = 1, .duplicates = 1, .noCrc = 1}},
        {"clrmamepro, headered set with a .unh row",
         kTextHeadered,
         Preamble("NES Complete Set") + "22222222|Alpha (U)|0|0\r\n",
         {.added = 1, .headered = 2}},
        {"clrmamepro, header-skip rule",
         kTextSkipsHeader,
         Preamble("NES") + "9abcdef0|Zeta (J) [!]|0|0\r\n0badf00d|Eta Theta|0|0\r\n",
         {.added = 2}},
        {"Logiqx, headerless set by name",
         kXmlHeaderlessSet,
         Preamble("Nintendo - Nintendo Entertainment System (Headerless)") + "44444444|Iota (World)|0|0\r\n",
         {.added = 1}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteText(dir.File("set.dat"), c.dat);
        const std::string database = dir.File("tarvelw.mdb");
        const DatImportResult result = ImportDat(dir.File("set.dat"), database);
        // The assertion ends the test at the first import that fails, since the comparisons below
        // would then only repeat that failure.
        ASSERT_EQ(result.status, DatImportStatus::Imported) << c.name << ": " << DatFaultText(result.datFault);
        EXPECT_TRUE(result.created && result.written) << c.name;
        EXPECT_EQ(ReadText(database), c.expected) << c.name;
        EXPECT_EQ(result.counts.added, c.counts.added) << c.name;
        EXPECT_EQ(result.counts.kept, c.counts.kept) << c.name;
        EXPECT_EQ(result.counts.headered, c.counts.headered) << c.name;
        EXPECT_EQ(result.counts.duplicates, c.counts.duplicates) << c.name;
        EXPECT_EQ(result.counts.noCrc, c.counts.noCrc) << c.name;
        // Nothing but the DAT and the database may be in the folder afterwards, so a temporary
        // file left behind by the write would fail here.
        EXPECT_EQ(testing::NamesIn(dir), (std::vector<std::string>{"set.dat", "tarvelw.mdb"})) << c.name;
    }
}

// Without a header block the DAT's path stands in for its name. Here the path holds the marker
// between two line breaks. Copied as it is, it would put a marker line into the preamble too
// early, and the description lines after it would be taken for records. Each line break therefore
// becomes a blank.
TEST(DatImport, ANamelessDatIsNamedByItsPathOnOneLine) {
    TempDir dir;
    const std::string dat = dir.File("odd\n- Sprite following Variables\n.dat");
    // The .unh extension is what makes this row count, as no header block says that the set is
    // headerless.
    WriteText(dat, "game ( name \"Kappa\" rom ( name \"Kappa.unh\" size 8192 crc 55555555 ) )\n");
    ASSERT_EQ(ImportDat(dat, dir.File("tarvelw.mdb")).status, DatImportStatus::Imported);
    EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), "Tarvelin main database, imported from " +
                                                     dir.File("odd - Sprite following Variables .dat") +
                                                     "\r\n"
                                                     "One known ROM a line: crc|name|flags|follow (comment)\r\n"
                                                     "- Sprite following Variables\r\n"
                                                     "55555555|Kappa|0|0\r\n");
}

TEST(DatImport, LoaderReadsTheImportBack) {
    TempDir dir;
    WriteText(dir.File("set.dat"), kXmlSkipsHeader);
    ASSERT_EQ(ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb")).status, DatImportStatus::Imported);
    // The loader is the other half of the format: what the import writes must come back with the
    // same names, with zero flags and follow, and with no comment.
    MainDatabase database;
    ASSERT_TRUE(LoadMainDatabase(dir.File("tarvelw.mdb"), database));
    EXPECT_EQ(database.loaded, 1);
    ASSERT_EQ(database.count(), 4);
    // The key is searched with its leading zeros, so this also shows that the record was written
    // with all eight digits.
    const MainDbRecord* beta = FindMainRecord(database, 0x0000abcd);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->name, "Beta   Gamma & Delta (Europe)");
    EXPECT_EQ(beta->flags, 0);
    EXPECT_EQ(beta->follow, 0);
    EXPECT_EQ(beta->comment, "");
    ASSERT_NE(FindMainRecord(database, 0x1a2b3c4d), nullptr);
    EXPECT_EQ(FindMainRecord(database, 0x1a2b3c4d)->name, "Alpha (USA)");
    // The DAT gave only the three digits ABC for this ROM. The last lookup is for the row whose
    // size still includes the header, which must not have been written.
    EXPECT_NE(FindMainRecord(database, 0x00000abc), nullptr);
    EXPECT_EQ(FindMainRecord(database, 0xdeadbeef), nullptr);
}

// Merging only appends. A CRC that the file already has keeps its line with the name, flags,
// follow value and comment as they stand, so the DAT's "Alpha (USA)" does not replace "Alpha (U)
// [!]".
TEST(DatImport, MergeKeepsExistingLinesAndAddsNewCrcs) {
    TempDir dir;
    const std::string database = dir.File("tarvelw.mdb");
    // LF line ends and no line end at the last line, as a hand-edited file may have, which new lines
    // follow; a record in capitals never matches a ROM, so its CRC counts as new.
    WriteText(database,
              "My database\n"
              "- Sprite following Variables\n"
              "1a2b3c4d|Alpha (U) [!]|3|12 (needs PAL)\n"
              "\n"
              "0000ABCD|Beta (E)|1");
    WriteText(dir.File("set.dat"), kXmlSkipsHeader);
    const DatImportResult result = ImportDat(dir.File("set.dat"), database);
    ASSERT_EQ(result.status, DatImportStatus::Imported) << DatFaultText(result.datFault);
    EXPECT_FALSE(result.created);
    EXPECT_TRUE(result.written);
    // The last old line had no line end, so one is written before the first new record; without
    // it, the two would run together into one line. The new lines end in LF, as the file's own do.
    EXPECT_EQ(ReadText(database),
              "My database\n"
              "- Sprite following Variables\n"
              "1a2b3c4d|Alpha (U) [!]|3|12 (needs PAL)\n"
              "\n"
              "0000ABCD|Beta (E)|1\n"
              "0000abcd|Beta   Gamma & Delta (Europe)|0|0\n"
              "00000abc|Broken Line|0|0\n"
              "feedf00d|Nameless Game|0|0\n");
    EXPECT_EQ(result.counts.added, 3);
    EXPECT_EQ(result.counts.kept, 1);
    // The DAT's seven games are all accounted for: 3 added, 1 kept and 3 skipped. The second game
    // with Alpha's CRC is a duplicate within the DAT and is not counted as kept.
    EXPECT_EQ(result.counts.Skipped(), 3);
    EXPECT_EQ(DatImportSummary(result, database),
              "Added 3 ROMs to " + database + ", kept 1, skipped 3 (1 headered, 1 duplicate, 1 without a CRC).");

    // Importing the same DAT again finds nothing new and leaves the file as it is.
    const std::string before = ReadText(database);
    // The three records added above now count as kept along with Alpha, which makes four. With
    // nothing to add the file is not written at all, which the result tells apart from a failure:
    // the status is still Imported.
    const DatImportResult again = ImportDat(dir.File("set.dat"), database);
    ASSERT_EQ(again.status, DatImportStatus::Imported);
    EXPECT_FALSE(again.written);
    EXPECT_EQ(again.counts.kept, 4);
    EXPECT_EQ(ReadText(database), before);
    EXPECT_EQ(DatImportSummary(again, database),
              "Nothing to add: " + database +
                  " is unchanged, kept 4, skipped 3 (1 headered, 1 duplicate, 1 without a CRC).");
}

// The import takes the line end for its new lines from the first line end in the file, even when
// later lines differ, and uses CR LF when the file has none. The old bytes are never changed to
// match.
TEST(DatImport, ExistingBytesStayAndNewLinesEndAsTheFileDoes) {
    // kTextSkipsHeader adds these two records, each followed by the file's line end.
    const std::string added[] = {"9abcdef0|Zeta (J) [!]|0|0", "0badf00d|Eta Theta|0|0"};
    struct Case {
        const char* name;
        // A std::string and not a C string, because one case holds a NUL byte, at which a C string
        // would end.
        std::string existing;
        const char* lineEnd;  // of the new lines
        // A lone CR does not count as a line end, so the case whose text finishes with one gets an
        // LF before the first new record.
        bool lastLineEnded;   // the existing file ends in a line end
    };
    const Case cases[] = {
        {"CR LF", "Mine\r\n- Sprite following Variables\r\n1234abcd|Game|1|2 (note)\r\n", "\r\n", true},
        {"LF", "Mine\n- Sprite following Variables\n1234abcd|Game|1|2 (note)\n", "\n", true},
        {"LF, no line end at the last line", "- Sprite following Variables\n1234abcd|Game", "\n", false},
        {"CR LF, no line end at the last line", "- Sprite following Variables\r\n1234abcd|Game", "\r\n", false},
        {"the first line end counts", "Mine\n- Sprite following Variables\r\n1234abcd|G\r\n", "\n", true},
        {"the first line end counts, CR LF", "Mine\r\n- Sprite following Variables\n1234abcd|G\n", "\r\n", true},
        {"a line with a NUL byte keeps what follows it",
         "- Sprite following Variables\r\n1234abcd|Na\0me|3|4 (comment)\r\n"s, "\r\n", true},
        {"a lone CR stays", "- Sprite following Variables\n1234abcd|A\rB|1|1\n\r", "\n", false},
        {"only the marker, no line end", "- Sprite following Variables", "\r\n", false},
        {"blanks and an empty line stay", "  pre  \r\n- Sprite following Variables\r\n\r\n \t \r\n", "\r\n", true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteText(dir.File("set.dat"), kTextSkipsHeader);
        WriteText(dir.File("tarvelw.mdb"), c.existing);
        const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
        ASSERT_EQ(result.status, DatImportStatus::Imported) << c.name << ": " << DatFaultText(result.datFault);
        EXPECT_EQ(result.counts.added, 2) << c.name;
        // The old text comes first, untouched, then the missing line end if the last line was
        // open. Only after that do the records follow, each with a line end of its own.
        std::string expected = c.existing + (c.lastLineEnded ? "" : c.lineEnd);
        for (const std::string& line : added) expected += line + c.lineEnd;
        EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), expected) << c.name;
    }
}

TEST(DatImport, ExistingLineWithANulStaysWhole) {
    TempDir dir;
    // The s suffix keeps the length of the whole literal. As a plain literal the text would stop
    // at the NUL, and the test would lose the very part that it is about.
    const std::string existing = "- Sprite following Variables\n0a0a0a0a|Game\0 (x)|5|6 (keep)\n"s;
    WriteText(dir.File("tarvelw.mdb"), existing);
    WriteText(dir.File("set.dat"), kXmlHeaderlessSet);
    ASSERT_EQ(ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb")).status, DatImportStatus::Imported);
    EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), existing + "44444444|Iota (World)|0|0\n");
}

// The DAT is parsed as it arrives in chunks, so a chunk may end inside a byte order mark, a CR LF
// pair, a character reference, a quoted name or the end of a comment. Where the cut falls must
// change neither the rows nor the fault.
TEST(DatImport, ChunksOfAnySizeReadTheSame) {
    const std::string bom = "\xEF\xBB\xBF";
    // Broken texts belong here as much as good ones: a fault carries its line number, which must
    // not depend on how many chunks were read by then. Several texts are built around
    // kDatValueKept and kDatMarkupMax, where cutting long parts and cutting chunks meet.
    const std::string dats[] = {
        kXmlSkipsHeader,
        kTextHeadered,
        kTextSkipsHeader,
        kXmlHeaderlessSet,
        bom + kXmlHeaderlessSet,
        bom + " \r\n" + kTextSkipsHeader,
        "\xEF\xBB game ( name x rom ( name y.unh crc 1 ) )",
        "game ( rom ( crc 2 name \"z.unh\" size 8192 ) name \"Named Last\" name \"Not This\" )",
        "clrmamepro ( header \"\" header \"h\" name \"n\" ) clrmamepro ( name \"m\" ) game ( rom ( crc 3 ) )",
        "game ( name \"x\" rom ( crc 1 )",
        "game ( name \"x\nx )",
        "game ( name )",
        "\n\n)",
        "",
        "<datafile><game name=\"a\"><rom name=\"a.unh\" crc=\"4\"/>",
        kXmlLongParts,
        kXmlLateHeader,
        kTextLateHeader,
        "<d><g name=\"" + std::string(4094, 'a') + "&amp;&#x41;" + std::string(9, 'b') + "\"><rom crc=\"1\"/></g></d>",
        "<d><!--" + std::string(kDatValueKept - 1, 'x') + "-y--><g name=\"g\"/></d>",
        "<d><!--" + std::string(kDatValueKept + 5, 'x') + "-</d>",
        "<d a=\"" + std::string(kDatMarkupMax, 'a') + "\"/>",
    };
    TempDir dir;
    for (const std::string& text : dats) {
        // One byte more than the text puts all of it into a single chunk, and keeps the chunk size
        // above zero for the empty text. This result is the measure for the other sizes.
        const Dat whole = ParseDat(text, text.size() + 1);
        WriteText(dir.File("set.dat"), text);
        for (const std::size_t chunk :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{64}, kDatChunkSize}) {
            // PrintToString escapes line breaks and odd bytes, and forty bytes are enough to tell
            // the texts apart without filling the log with the long ones.
            SCOPED_TRACE(::testing::PrintToString(text.substr(0, 40)) + ", chunks of " + std::to_string(chunk));
            const Dat dat = ParseDat(text, chunk);
            EXPECT_EQ(dat.readable, whole.readable);
            EXPECT_EQ(dat.name, whole.name);
            EXPECT_EQ(dat.rows, whole.rows);
            EXPECT_EQ(dat.fault, whole.fault);
            // Reading from a file must give the same result as reading from memory. An empty
            // optional is kept for a file that cannot be read, as for the missing file and the
            // folder below; a broken or empty DAT still gives a Dat.
            const std::optional<Dat> file = ReadDatFile(dir.File("set.dat"), chunk);
            ASSERT_TRUE(file.has_value());
            EXPECT_TRUE(*file == dat);
        }
    }
    EXPECT_FALSE(ReadDatFile(dir.File("missing.dat")).has_value());
    EXPECT_FALSE(ReadDatFile(dir.Dir()).has_value());
}

TEST(DatImport, ProgressRisesToTheEndAndAStopWritesNothing) {
    TempDir dir;
    // A DAT of many chunks, so that progress is heard more than once.
    std::string text = "clrmamepro ( name \"headerless\" )\n";
    for (int i = 0; i < 8000; ++i) {
        char crc[9];
        // Eight hex digits and the closing NUL fill the nine bytes exactly. Counting up from
        // 0x10000000 gives each game a CRC of its own, so all 8000 are added and none is a
        // duplicate.
        std::snprintf(crc, sizeof crc, "%08x", 0x10000000 + i);
        text += "game ( name \"Game " + std::to_string(i) + "\" rom ( name \"g.nes\" size 8192 crc " + crc + " ) )\n";
    }
    // A guard for the test itself: if the chunk size grew past a quarter of this text, there would
    // be too few reports to judge by.
    ASSERT_GT(text.size(), 4 * kDatChunkSize);
    WriteText(dir.File("set.dat"), text);

    std::vector<int> heard;
    // The callback hears the percentage and answers whether to go on; true lets the import run to
    // its end.
    const DatImportResult done = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"), [&](int percent) {
        heard.push_back(percent);
        return true;
    });
    ASSERT_EQ(done.status, DatImportStatus::Imported);
    EXPECT_EQ(done.counts.added, 8000);
    ASSERT_GT(heard.size(), 4u);
    EXPECT_TRUE(std::is_sorted(heard.begin() + 1, heard.end()));  // the first pass only peeks
    EXPECT_EQ(heard.back(), 100);

    // Stopped half way: an error, and the database as it was, byte for byte.
    const std::string before = ReadText(dir.File("tarvelw.mdb"));
    // The extra game matters: without it, an import that ran on to its end would find nothing to
    // add and leave the database alone as well, and the comparison below could not tell that from
    // a stop.
    WriteText(dir.File("more.dat"), text + "game ( name \"New\" rom ( name \"n.nes\" size 8192 crc 0badf00d ) )\n");
    const DatImportResult stopped =
        ImportDat(dir.File("more.dat"), dir.File("tarvelw.mdb"), [](int percent) { return percent < 50; });
    EXPECT_EQ(stopped.status, DatImportStatus::Cancelled);
    EXPECT_EQ(DatImportFaultText(stopped, dir.File("more.dat"), dir.File("tarvelw.mdb")),
              "The import of " + dir.File("more.dat") + " was cancelled");
    EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), before);
}

TEST(DatImport, TextFormRowsAndErrors) {
    struct Case {
        std::string text;
        std::vector<DatRow> rows;  // name, crcKey, headerless
        std::string error;
    };
    // The first value of a key counts, wherever it stands: a game may be named after its ROMs, and
    // an empty first header hides a later one, so that set is not headerless. A rom that is no
    // block is passed over, and a block nested in a ROM does not change its CRC. Under a header
    // rule a ROM of 1040 bytes, 1024 and 16 more, is still taken as headered, while one without a
    // size is headerless.
    const Case cases[] = {
        {"game ( rom ( crc 2 name \"z.unh\" size 8192 ) name \"Named Last\" name \"Not This\" )",
         {{"Named Last", "00000002", true}},
         ""},
        {"clrmamepro ( header \"\" header \"h\" name \"n\" ) game ( rom ( crc 3 size 16 ) rom ( crc 4 ) )",
         {{"", "00000003", false}, {"", "00000004", false}},
         ""},
        {"clrmamepro ( header \"h\" ) game ( rom ( crc 3 size 1040 ) rom x rom ( crc 4 x ( crc 5 ) ) )",
         {{"", "00000003", false}, {"", "00000004", true}},
         ""},
        {"\xEF\xBB\xBFgame ( name g rom ( name r.unh crc 1 ) )", {{"g", "00000001", true}}, ""},
        {"game ( name \"x\" rom ( crc 1 )", {}, "a block is not closed at the end of the file"},
        {"game ( name \"a\nb\" x \"x\n )", {}, "unclosed quote at line 2"},
        {"\n\ngame ( name )", {}, "\"name\" has no value at line 3"},
        {"\n)", {}, "unbalanced \")\" at line 2"},
        {"game ( ( )", {}, "\"(\" without a name at line 1"},
        {"game", {}, "\"game\" has no value at the end of the file"},
    };
    for (const Case& c : cases) {
        // One byte at a time and the usual size must agree on rows, fault and line number.
        for (const std::size_t chunk : {std::size_t{1}, kDatChunkSize}) {
            const Dat dat = ParseDat(c.text, chunk);
            EXPECT_EQ(dat.readable, c.error.empty()) << c.text;
            EXPECT_EQ(DatFaultText(dat.fault), c.error) << c.text;
            // After a fault the rows are empty, even if a ROM was read before it, so a broken DAT
            // is never taken in part. An unclosed quote is reported at the line where it opens,
            // not at the end of the text.
            EXPECT_EQ(dat.rows, c.rows) << c.text;
        }
    }
}

TEST(DatImport, StopsAtTheRecordsTheLoaderTakes) {
    TempDir dir;
    std::string existing = "- Sprite following Variables\r\n";
    // This leaves room for exactly one record. The keys count up from 0x10000000, so neither of
    // the DAT's two CRCs, 9abcdef0 and 0badf00d, is among them and both are new.
    for (int i = 0; i < kMaxDatabaseRecords - 1; ++i) existing += CrcKeyText(0x10000000u + i) + "|Game|0|0\r\n";
    WriteText(dir.File("tarvelw.mdb"), existing);
    WriteText(dir.File("set.dat"), kTextSkipsHeader);
    const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
    ASSERT_EQ(result.status, DatImportStatus::Imported);
    // The first new row takes the last place and the second is counted as over the limit. That is
    // no failure: the import still succeeds and writes what fits, and the loader can take each
    // line of the file.
    EXPECT_EQ(result.counts.added, 1);
    EXPECT_EQ(result.counts.overLimit, 1);
    EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), existing + "9abcdef0|Zeta (J) [!]|0|0\r\n");
}

// Whether the DAT or the database is at fault, a refused import must give a reason, create nothing
// and leave an existing database as it was. The test does not ask which status each case gets,
// only that it is not Imported.
TEST(DatImport, UnusableInputLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        // A missing file and an empty one are separate cases: nullopt writes no file, while an
        // empty string writes one of no bytes.
        std::optional<std::string> dat;       // nullopt: no DAT file
        std::optional<std::string> database;  // nullopt: no database file; "/": a directory
    };
    const Case cases[] = {
        {"no DAT file", std::nullopt, std::nullopt},
        {"empty DAT", "", std::nullopt},
        {"plain text", "just some words\n", std::nullopt},
        {"XML cut short", "<datafile><game name=\"x\"><rom name=\"x.nes\"", std::nullopt},
        {"XML of another kind", "<html><body>hello</body></html>", std::nullopt},
        {"text block not closed", "clrmamepro ( name \"x\" header \"h\" )\ngame ( name \"x\" rom ( crc 1 )",
         std::nullopt},
        {"text quote not closed", "game ( name \"x )", std::nullopt},
        {"text nested too deeply", "game ( a ( b ( c ( d ( e ( f ( g ( h ( i ( j ( ) ) ) ) ) ) ) ) ) ) )",
         std::nullopt},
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
        // Taken after the case's files are in place, so the comparison shows both a database
        // created in spite of the refusal and a temporary file left over.
        const auto before = testing::NamesIn(dir);
        const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
        EXPECT_NE(result.status, DatImportStatus::Imported) << c.name;
        EXPECT_FALSE(DatImportFaultText(result, dir.File("set.dat"), dir.File("tarvelw.mdb")).empty()) << c.name;
        EXPECT_EQ(testing::NamesIn(dir), before) << c.name;
        // The folder case has no text to compare; the list of names has already shown that it is
        // still there.
        if (c.database && *c.database != "/") {
            EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), *c.database) << c.name;
        }
    }
}

// A DAT that cannot be read is named with where it goes wrong, in the words the window and the
// command line show.
TEST(DatImport, AFaultyDatIsToldWhereItGoesWrong) {
    struct Case {
        std::string dat;
        std::string fault;
    };
    std::string manyRoms = "game (\n";
    for (int i = 0; i < 4097; ++i) manyRoms += "rom ( crc 1 )\n";
    // The first two parse without a syntax error but hold nothing of a DAT. Plain words are read
    // as pairs of name and value: "just" takes "some", and "words" is left without a value.
    const Case cases[] = {
        {"", "no DAT header and no games found"},
        {"<html><body>hello</body></html>", "no DAT header and no games found"},
        {"<datafile>\n<game name=\"x\"><rom name=\"x.nes\"", "XML error at line 2: unclosed token"},
        {"<datafile>\n<game></datafile>", "XML error at line 2: mismatched tag"},
        {"\ngame ( a ( b ( c ( d ( e ( f ( g ( h ( i ( j ( ) ) ) ) ) ) ) ) ) ) )",
         "blocks nested too deeply at line 2"},
        {manyRoms, "a game with more than 4096 ROMs before its name at line 4098"},
        {"just some words\n", "\"words\" has no value at the end of the file"},
        {"game ( name \"x )", "unclosed quote at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        WriteText(dir.File("set.dat"), c.dat);
        const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
        EXPECT_EQ(result.status, DatImportStatus::NotADat);
        // Bare names are passed in place of the real paths, so the expected text does not depend
        // on the temporary folder.
        EXPECT_EQ(DatImportFaultText(result, "set.dat", "tarvelw.mdb"),
                  "set.dat is not a DAT file that can be read (" + c.fault + ")");
    }
}

// Long parts are kept only as far as the record can use them, which stays well-formed however the
// cut falls; a tag or nesting beyond any DAT's is refused.
TEST(DatImport, LongPartsAreCutAsTheyAreRead) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<DatRow> rows;  // name, crcKey, headerless
        std::string error;
    };
    const std::string cutName(kMainNameMax, 'n');
    // Where the game has no name, the ROM's name is used. In the long one the .unh extension lies
    // beyond the kept part, so the row does not count as headerless. The comment whose kept part
    // ends in a dash has another dash soon after the cut; the two must not be joined into a
    // comment end that the text does not have.
    const Case cases[] = {
        {"long name, comment, instruction and declaration", kXmlLongParts, {{cutName, "12345678", true}}, ""},
        {"a reference across the kept length",
         "<d><game name=\"" + std::string(4094, 'a') + "&amp;&#x41;b\"><rom crc=\"1\"/></game></d>",
         {{std::string(kMainNameMax, 'a'), "00000001", false}},
         ""},
        {"a comment whose kept part ends in a dash",
         "<d><!--" + std::string(kDatValueKept - 1, 'x') + "-y" + std::string(10, 'z') +
             "--><game name=\"g\"><rom crc=\"2\"/></game></d>",
         {{"g", "00000002", false}},
         ""},
        {"a ROM name past the kept length",
         "game ( rom ( name \"" + std::string(5000, 'r') + ".unh\" crc 3 ) )",
         {{std::string(kMainNameMax, 'r'), "00000003", false}},
         ""},
        {"a tag longer than any DAT's",
         "<d>\n<g" + std::string(kDatMarkupMax, ' ') + "/></d>",
         {},
         "XML error at line 2: a tag or declaration of more than 65536 bytes"},
        {"elements nested too deeply",
         [] {
             // Forty open tags, eight more than the limit and none of them closed: the depth must
             // be reported before the end of the text could raise a fault of its own.
             std::string deep;
             for (int i = 0; i < 40; ++i) deep += "<a>";
             return deep;
         }(),
         {},
         "XML error at line 1: elements nested more than 32 deep"},
        {"a Logiqx set headerless after its games", kXmlLateHeader, {{"Alpha", "00000001", true}}, ""},
        {"a clrmamepro set headerless after its games", kTextLateHeader, {{"Alpha", "00000001", true}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dat dat = ParseDat(c.text);
        EXPECT_EQ(DatFaultText(dat.fault), c.error);
        EXPECT_EQ(dat.rows, c.rows);
    }

    // Read again, the late set's row is counted once.
    TempDir dir;
    WriteText(dir.File("set.dat"), kXmlLateHeader);
    const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
    ASSERT_EQ(result.status, DatImportStatus::Imported) << DatFaultText(result.datFault);
    // All counts are compared at once, so a row taken a second time would show up as a duplicate
    // or as kept.
    EXPECT_EQ(result.counts, (DatImportCounts{.added = 1}));
    EXPECT_EQ(ReadText(dir.File("tarvelw.mdb")), Preamble("Set (Headerless)") + "00000001|Alpha|0|0\r\n");
}

TEST(DatImport, LongNamesAreCutWhereTheLoaderCutsThemButNotInsideACharacter) {
    // 493 letters, then a two-byte character that would straddle the 494-character field.
    const std::string name = std::string(493, 'a') + "\xC3\xA9" + " (U)";
    // The header rule makes the row headerless although its ROM is called .nes and its size alone
    // would not say so.
    const Dat dat = ParseDat("clrmamepro ( header \"h\" )\ngame ( name \"" + name +
                             "\" rom ( name \"x.nes\" size 16384 crc 01234567 ) )\n");
    ASSERT_TRUE(dat.readable) << DatFaultText(dat.fault);
    ASSERT_EQ(dat.rows.size(), 1u);
    // Cutting at 494 bytes would keep the first byte of the two-byte character and leave broken
    // UTF-8 in the database. The whole character goes instead, and the " (U)" after it is lost as
    // well.
    EXPECT_EQ(dat.rows[0].name, std::string(493, 'a'));
    EXPECT_EQ(dat.rows[0].crcKey, "01234567");
    EXPECT_TRUE(dat.rows[0].headerless);
}

}  // namespace
}  // namespace tarvelin
