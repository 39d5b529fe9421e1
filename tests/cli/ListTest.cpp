// `tarvelin list`: the two views of the ROM list with the totals, the selector numbers, the filter
// of text and marks, the files the scan did not take, the JSON form, and that looking writes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

// Four ROMs: one in the main database, a bad dump, a zipped ROM with an unsupported mapper, and one
// that the custom database excludes.
struct ListFolder : CliFolder {
    // The second argument sets each image apart from the others. KeyOf(image) is what the
    // databases look a ROM up by, so two equal images would share a record. The upper four bits of
    // the third argument carry the mapper: 0x10 gives 1, 0x50 gives 5. 16400 is the 16-byte iNES
    // header and 16 KB of data, 24592 the header and 24 KB.
    const Bytes beta = InesImage(16400, 2, 0x10);  // mapper 1
    const Bytes alpha = InesImage(24592, 3);
    const Bytes gamma = InesImage(16400, 4, 0x50);  // mapper 5
    const Bytes delta = InesImage(16400, 5);

    // The file names mix letter cases and are not written in list order, so the expected order
    // alpha, Beta, Delta, Gamma has to come from the command's own sort. The 4096 bytes of
    // kestrix.gba count in each total these tests expect. Databases are keyed from the images, so
    // changing an image's size or seed keeps its record matched.
    ListFolder() {
        Write("kestrix.gba", Bytes(4096, 0xAA));
        Write("Beta (E).nes", beta);
        Write("alpha (U) [b1].nes", alpha);
        WriteZippedRom(File("Gamma.zip"), "Gamma.nes", gamma);
        Write("Delta (J).nes", delta);
        WriteText("tarvelw.mdb", MainDatabaseText({KeyOf(beta) + "|Beta Racer (E)|4|3 (pal)"}));
        WriteText("tarvelw.cdb", CustomDatabaseText({KeyOf(delta) + "|Delta|0|0|1"}));
    }
};

// The expected totals follow from one sum: 4096 for the emulator image, then 24592, 16400 and
// 16400 for the three included ROMs, each with 48 bytes of menu record. That is 61632 bytes, or
// 493056 bits, and divided by 1048576 it prints as 0.47 mbit. Delta is listed but adds nothing to
// it.
TEST(CliList, ViewsAndTotals) {
    struct Case {
        const char* name;
        std::string ini;
        std::vector<std::string> args;
        std::string out;
    };
    // With padsize the total is a pair, the plain size and the padded one. 61632 bytes pad to
    // 65536, and both print as 0.06 mbyte. With the splash the plain size is 1.06 mbit and pads to
    // 2.00, so the step is a doubling and not a fixed block. In the Menu view numbers go only to
    // included ROMs: Gamma is 3 there, though it is the fourth entry.
    const std::vector<Case> cases = {
        {"the Info view: marks, list order by title, excluded ROMs not counted",
         "",
         {"list"},
         "[bad] alpha (U) [b1].nes\n"
         "Beta (E).nes\n"
         "[unk] [ex] Delta (J).nes\n"
         "[inc] Gamma.zip\n"
         "Total Roms: 3\n"
         "Total Size: 0.47 mbit\n"},
        {"the Menu view: small marks before numbers, an excluded ROM as an empty line",
         "number=1\r\nshowsmall=1\r\n",
         {"list", "--menu"},
         "* 1. alpha\n"
         "* 2. Beta Racer\n"
         "\n"
         "* 3. Gamma\n"
         "Total Roms: 3\n"
         "Total Size: 0.47 mbit\n"},
        {"sizes in the Info view, the padded size, megabytes",
         "showsize=1\r\npadsize=1\r\nusembyte=1\r\n",
         {"list"},
         "[24KB] [bad] alpha (U) [b1].nes\n"
         "[16KB] Beta (E).nes\n"
         "[16KB] [unk] [ex] Delta (J).nes\n"
         "[16KB] [inc] Gamma.zip\n"
         "Total Roms: 3\n"
         "Total Size: 0.06/0.06 mbyte\n"},
        {"the padded size in megabits, the splash counted whether or not its file is there",
         "padsize=1\r\nusesplash=1\r\n",
         {"list", "--menu"},
         "alpha\nBeta Racer\n\nGamma\n"
         "Total Roms: 3\n"
         "Total Size: 1.06/2.00 mbit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFolder folder;
        // An empty ini means that no settings file is written at all, so the first case runs on
        // the built-in defaults.
        if (!c.ini.empty()) folder.WriteText("tarvelw.ini", c.ini);
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        // Progress and complaints go to the error stream, so an ordinary listing must leave it
        // empty.
        EXPECT_EQ(result.err, "");
    }
}

TEST(CliList, JsonHoldsEveryValueBothViewsAndTheTotals) {
    ListFolder folder;
    const RunResult result = folder.Run({"list", "--json"});
    // The status is asserted, not just expected: parse() throws on text that is no JSON, and the
    // command's own error text would then be lost.
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json json = nlohmann::json::parse(result.out);

    // count takes in the excluded Delta, while totals.roms further down is 3.
    EXPECT_EQ(json["count"], 4);
    EXPECT_EQ(json["selected"], 0);
    EXPECT_EQ(json["emulatorImageSize"], 4096);
    ASSERT_EQ(json["entries"].size(), 4u);

    // Entries stand in list order, so index 1 is Beta: the sort ignores letter case and puts alpha
    // first.
    const nlohmann::json& beta = json["entries"][1];
    EXPECT_EQ(beta["fileName"], "Beta (E).nes");
    EXPECT_EQ(beta["fullName"], "Beta Racer (E)");
    EXPECT_EQ(beta["comment"], "pal)");
    EXPECT_EQ(beta["crc"], KeyOf(folder.beta));
    // The values come from three places: title, flags and follow from the main database's record,
    // size and mapper from the image. Country is given as the word Europe, where the record's name
    // has (E). An empty status is that of a ROM with nothing to remark on.
    const nlohmann::json betaInfo = {{"title", "Beta Racer"}, {"size", 16400},       {"flags", 4},  {"follow", 3},
                                     {"excluded", 0},         {"country", "Europe"}, {"mapper", 1}, {"status", ""}};
    // Beta has no custom record, so its three copies must be equal. Comparing whole objects also
    // catches a key that is added or dropped.
    for (const char* copy : {"defaults", "committed", "current"}) EXPECT_EQ(beta[copy], betaInfo) << copy;

    // The custom record changes the confirmed and current copies, never the scanned one.
    const nlohmann::json& delta = json["entries"][2];
    EXPECT_EQ(delta["defaults"]["excluded"], 0);
    EXPECT_EQ(delta["committed"]["excluded"], 1);
    EXPECT_EQ(delta["current"]["excluded"], 1);
    EXPECT_EQ(delta["current"]["status"], "Unknown");
    // Gamma is read through its archive: fileName is that of the zip, while mapper and crc are
    // those of the ROM packed inside.
    EXPECT_EQ(json["entries"][3]["current"]["mapper"], 5);
    EXPECT_EQ(json["entries"][3]["current"]["status"], "Incompatible");
    EXPECT_EQ(json["entries"][3]["crc"], KeyOf(folder.gamma));

    EXPECT_EQ(json["infoLines"], nlohmann::json({"[bad] alpha (U) [b1].nes", "Beta (E).nes", "[unk] [ex] Delta (J).nes",
                                                 "[inc] Gamma.zip"}));
    // The excluded ROM keeps an empty string here, so that index k means the same ROM in entries,
    // infoLines and menuLines.
    EXPECT_EQ(json["menuLines"], nlohmann::json({"alpha", "Beta Racer", "", "Gamma"}));
    // The totals are strings, already rounded as the text view prints them, and the unit brings
    // its own leading space.
    EXPECT_EQ(json["totals"], nlohmann::json({{"roms", "3"}, {"size", "0.47"}, {"unit", " mbit"}}));
}

// The Menu view and the JSON's menuLines hold what the headers hold: 31 bytes at most, a numbered
// line cut before a UTF-8 character as every title is.
TEST(CliList, TheMenuShowsWhatTheHeadersHold) {
    CliFolder folder;
    folder.Write("kestrix.gba", Bytes(4096, 0xAA));
    std::string kana;
    for (int i = 0; i < 10; ++i) kana += "\xE3\x83\x86";  // 30 bytes
    folder.Write("Alpha.nes", InesImage(16400, 1));
    folder.Write("Twenty-Nine Bytes Long Title!.nes", InesImage(16400, 2));
    folder.Write(kana + ".nes", InesImage(16400, 3));
    folder.WriteText("tarvelw.ini", "number=1\r\nlookupname=0\r\n");
    // These lines serve both checks below, so the text view and the JSON cannot drift apart
    // unnoticed.
    const std::vector<std::string> lines = {"1. Alpha", "2. Twenty-Nine Bytes Long Title", "3. " + kana.substr(0, 27)};
    const RunResult menu = folder.Run({"list", "--menu"});
    // The totals are cut off first, since only the titles matter here.
    EXPECT_EQ(menu.out.substr(0, menu.out.find("Total Roms")), lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
    const auto json = nlohmann::json::parse(folder.Run({"list", "--json"}).out);
    EXPECT_EQ(json["menuLines"], nlohmann::json(lines));
}

// A byte that is not part of valid UTF-8 becomes the character with the same number, so 0xE9 turns
// into U+00E9. Nothing is dropped or replaced by a common mark, and two names that differ in such
// a byte stay different in the JSON.
TEST(CliList, JsonTurnsBytesThatAreNotUtf8IntoCharacters) {
    struct Case {
        const char* name;
        std::string fileName;  // as on disk
        std::string inJson;    // as parsed back
    };
    // In the cut sequence E2 82 the third byte is missing, so both bytes are turned one by one, as
    // is the lone 80 after the space. C0 AF has the shape of a two-byte sequence but encodes "/"
    // in too many bytes, so it counts as invalid too. The literal is split after \x9c because C++
    // would read the "be" of "ber" as more hex digits.
    const std::vector<Case> cases = {
        {"a Latin-1 byte", "Caf\xe9 (U).nes", "Caf\u00e9 (U).nes"},
        {"valid UTF-8 passes through",
         "\xc3\x9c"
         "ber (E).nes",
         "\u00dc"
         "ber (E).nes"},
        {"a cut sequence and a stray continuation byte", "A\xe2\x82 \x80.nes", "A\u00e2\u0082 \u0080.nes"},
        {"an overlong form", "B\xc0\xaf.nes", "B\u00c0\u00af.nes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        // The name goes to disk as raw bytes, so this test needs a file system that accepts names
        // that are not UTF-8.
        folder.Write(c.fileName, InesImage(16400));
        const RunResult result = folder.Run({"list", "--json"});
        ASSERT_EQ(result.status, 0);
        // parse() refuses text that is not valid UTF-8.
        const nlohmann::json json = nlohmann::json::parse(result.out);
        EXPECT_EQ(json["entries"][0]["fileName"], c.inJson);
        // The default Info view line is the bare file name for this ROM, so the same expected text
        // serves for both fields.
        EXPECT_EQ(json["infoLines"][0], c.inJson);
    }
}

TEST(CliList, JsonIsLaidOutAsAJsonLibraryLaysItOut) {
    // Parsed and written again by nlohmann-json, indented by two, every document gives its own bytes:
    // the command writes its JSON as it goes, and it must still read as that library writes it.
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> args;
    };
    // The cases cover what a hand-written JSON writer has to get right: empty arrays, escapes for
    // quotes, backslashes and control characters, bytes turned into characters, the additional
    // parts of --report, and the separate document of the rom command.
    const Case cases[] = {
        {"no ROM: empty arrays", {}, {"list", "--json", "--report"}},
        {"names that JSON escapes",
         {"q\"uote.nes", "back\\slash.nes", "tab\there.nes", "bell\x07.nes", "del\x7f.nes"},
         {"list", "--json"}},
        {"bytes that are not UTF-8, and UTF-8",
         {"caf\xe9.nes", "Pok\xc3\xa9mon.nes", "broken.zip"},
         {"list", "--json", "--report"}},
        {"a filter that keeps nothing", {"a.nes"}, {"list", "--json", "--filter", "zzz"}},
        {"one ROM", {"a.nes"}, {"rom", "1", "--json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.Write("kestrix.gba", Bytes(64, 0));
        // A name ending in .zip gets plain text instead of an archive, so that --report has a file
        // to name.
        for (const std::string& name : c.files)
            folder.Write(name, name.ends_with(".zip") ? TextBytes("no zip") : InesImage(1024, 1));
        const RunResult result = folder.Run(c.args);
        ASSERT_EQ(result.status, 0) << result.err;
        // ordered_json keeps the keys in the order they were read. The plain json type sorts them
        // by name, and the comparison would fail on key order alone. The added line break is the
        // one the command ends its output with, which dump() does not write.
        EXPECT_EQ(nlohmann::ordered_json::parse(result.out).dump(2) + "\n", result.out);
    }
    // And the bytes of one small document, written out.
    CliFolder folder;
    folder.Write("kestrix.gba", Bytes(64, 0));
    const RunResult none = folder.Run({"list", "--json"});
    // With no ROM, selected is -1, where a filled list gives 0. The estimate is the 64 bytes of
    // the emulator image alone, which is too little to show in two decimals of a megabit.
    EXPECT_EQ(none.out,
              "{\n"
              "  \"count\": 0,\n"
              "  \"selected\": -1,\n"
              "  \"emulatorImageSize\": 64,\n"
              "  \"entries\": [],\n"
              "  \"infoLines\": [],\n"
              "  \"menuLines\": [],\n"
              "  \"totals\": {\n"
              "    \"roms\": \"0\",\n"
              "    \"size\": \"0.00\",\n"
              "    \"unit\": \" mbit\"\n"
              "  },\n"
              "  \"fitsCartridge\": true,\n"
              "  \"cartSize\": 33554432,\n"
              "  \"estimatedBytes\": 64,\n"
              "  \"shown\": 0\n"
              "}\n");
}

// The commands run here include each view of the list and the ones that only show settings, one
// ROM or the mappers. A new command that only looks belongs in this table.
TEST(CliList, LookingWritesNoFile) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list"},
                                               {"list", "--menu"},
                                               {"list", "--json"},
                                               {"list", "--numbers", "--filter", "a", "--mark", "bad,inc", "--report"},
                                               {"options"},
                                               {"rom", "1"},
                                               {"mappers"}}) {
        SCOPED_TRACE(args[0]);
        // Each command gets a new folder, so that a file written by one cannot hide as already
        // there for the next. The zipped ROM matters here, because reading it calls for unpacking.
        ListFolder folder;
        // No tarvelw.ini, no ktrx.temp left from the zipped ROM, the databases as they were.
        const RunResult result = RunChangingNothing(folder, args);
        EXPECT_EQ(result.status, 0) << result.err;
    }
}

// A file that cannot be read as a ROM is no failure: the status stays 0, and the names go to the
// error stream after the progress lines. No emulator image is in the folder, and the list works
// without it.
TEST(CliList, VerboseNamesTheFilesThatWereNotTaken) {
    CliFolder folder;
    folder.Write("Good.nes", InesImage(64, 1));
    folder.WriteText("notes.zip", "not an archive");
    // --verbose is given before the command's name, unlike the options of list itself.
    const RunResult result = folder.Run({"--verbose", "list"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "Tarvelin v1.2a - Loading Settings\n"
              "Tarvelin v1.2a - Loading Path\n"
              "1 file was not taken:\n"
              "  notes.zip: not a zip archive\n");
    // Without --verbose the list says nothing of them.
    EXPECT_EQ(folder.Run({"list"}).err, "");
}

TEST(CliList, ControlCharactersInNamesArePrintedEscaped) {
    CliFolder folder;
    // ESC [2J is the terminal sequence that clears the screen, and the line break would split one
    // ROM over two lines. Printed as they are, both would let a file name change what the user
    // sees.
    const std::string name = "Evil\x1b[2JRed\nLine.nes";
    folder.Write(name, InesImage(64, 1));
    const RunResult list = folder.Run({"list"});
    EXPECT_EQ(list.status, 0);
    // One line for the ROM, however many line breaks its name holds, and no escape sequence.
    EXPECT_EQ(list.out.substr(0, list.out.find('\n') + 1), "Evil\\x1B[2JRed\\x0ALine.nes\n");
    // The whole output is searched, not just the first line, so an escape character in the totals
    // or below would be found as well.
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
    const RunResult rom = folder.Run({"rom", "1"});
    // The rom command prints names by the same rule, so the two commands are checked on one file.
    EXPECT_EQ(rom.out.substr(0, rom.out.find('\n') + 1), "File:                  Evil\\x1B[2JRed\\x0ALine.nes\n");
    // The JSON keeps the exact name.
    const auto json = nlohmann::json::parse(folder.Run({"list", "--json"}).out);
    EXPECT_EQ(json["entries"][0]["fileName"], name);
}

// U+009B and a raw 0x9B byte are the terminal's CSI, as ESC [ is: escaped as the C0 controls are.
TEST(CliList, C1ControlsInNamesArePrintedEscaped) {
    CliFolder folder;
    // The first name holds U+009B as valid UTF-8, the bytes C2 9B, and the second a lone 9B. Both
    // bytes of the first are escaped, since a valid encoding does not make the character harmless
    // to print. The literals are split because the 2 after \x9b would be read as a further hex
    // digit.
    folder.Write(
        "Csi\xc2\x9b"
        "2J.nes",
        InesImage(64, 1));
    folder.Write(
        "Raw\x9b"
        "2J.nes",
        InesImage(64, 2));
    const RunResult list = folder.Run({"list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out.substr(0, list.out.find("Total")), "Csi\\xC2\\x9B2J.nes\nRaw\\x9B2J.nes\n");
    EXPECT_EQ(list.out.find('\x9b'), std::string::npos);
    // So are the names of the files not taken that --verbose gives.
    folder.WriteText(
        "Not\xc2\x9b"
        "2J\x1b.zip",
        "not an archive");
    const RunResult verbose = folder.Run({"--verbose", "list"});
    // The error stream also holds the progress lines, so the test looks for the one line it needs
    // instead of comparing the whole text.
    EXPECT_NE(verbose.err.find("  Not\\xC2\\x9B2J\\x1B.zip: not a zip archive\n"), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.err.find('\x9b'), std::string::npos);
}

TEST(CliList, NumbersAndFiltersKeepTheSelectorNumbersAndTheWholeTotals) {
    // One string serves for every case, because a filter changes what is shown and not what the
    // menu ROM would hold. Even with 0 of 4 shown the totals are the same.
    const std::string totals = "Total Roms: 3\nTotal Size: 0.47 mbit\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    // The "of 4" counts the excluded ROM too, and the line appears only when a filter or a mark
    // was given. "ta" matches Beta and Delta, so the Menu view shows Beta Racer and Delta's empty
    // line. Marks widen the choice among themselves, but text and marks together narrow it: delta
    // has unk and ex, so asking for bad or inc leaves nothing.
    const std::vector<Case> cases = {
        {"numbers in the Info view",
         {"list", "--numbers"},
         "   1  [bad] alpha (U) [b1].nes\n"
         "   2  Beta (E).nes\n"
         "   3  [unk] [ex] Delta (J).nes\n"
         "   4  [inc] Gamma.zip\n" +
             totals},
        {"numbers in the Menu view, an excluded ROM's empty line as its bare number",
         {"list", "--menu", "--numbers"},
         "   1  alpha\n   2  Beta Racer\n   3\n   4  Gamma\n" + totals},
        {"text in any letter case, the shown line keeping its number",
         {"list", "--numbers", "--filter", "GAMMA"},
         "   4  [inc] Gamma.zip\n" + totals + "1 of 4 shown\n"},
        {"text found in the full name only",
         {"list", "--filter", "racer"},
         "Beta (E).nes\n" + totals + "1 of 4 shown\n"},
        {"a filtered Menu view", {"list", "--menu", "--filter", "ta"}, "Beta Racer\n\n" + totals + "2 of 4 shown\n"},
        {"marks: any one of them keeps a ROM",
         {"list", "--numbers", "--mark", "bad,ex"},
         "   1  [bad] alpha (U) [b1].nes\n   3  [unk] [ex] Delta (J).nes\n" + totals + "2 of 4 shown\n"},
        {"marks given twice add up",
         {"list", "--mark", "inc", "--mark", "unk"},
         "[unk] [ex] Delta (J).nes\n[inc] Gamma.zip\n" + totals + "2 of 4 shown\n"},
        {"text and marks both", {"list", "--filter", "delta", "--mark", "bad,inc"}, totals + "0 of 4 shown\n"},
        {"a mark that no ROM has", {"list", "--mark", "ovr"}, totals + "0 of 4 shown\n"},
        {"every ROM kept",
         {"list", "--mark", "small"},
         std::string() + "[bad] alpha (U) [b1].nes\nBeta (E).nes\n" + "[unk] [ex] Delta (J).nes\n[inc] Gamma.zip\n" +
             totals + "4 of 4 shown\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFolder folder;
        const RunResult result = folder.Run(c.args);
        // A filter that keeps nothing is a valid answer, not an error, so the status is 0 there
        // too.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST(CliList, TheFilterFoldsTheCaseOfEveryScript) {
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    folder.Write("Pokémon Red (Unl).nes", InesImage(16400, 1));
    folder.Write("Тетрис (Russia).nes", InesImage(16400, 2));
    folder.Write("Ζέλντα (Greece).nes", InesImage(16400, 3));
    folder.Write("Pokemon Plain.nes", InesImage(16400, 4));
    // 4 bytes of emulator image and four times 16448 bytes make 65796, which prints as 0.50 mbit.
    const std::string totals = "Total Roms: 4\nTotal Size: 0.50 mbit\n";
    struct Case {
        const char* filter;
        std::string out;
    };
    // Letter case is folded but accents are not: POKEMON finds the plain name alone, and POKÉMON
    // the accented one alone. This holds for Greek as well, where Έ must match έ.
    const Case cases[] = {
        {"POKÉMON", "Pokémon Red (Unl).nes\n" + totals + "1 of 4 shown\n"},
        {"pokémon", "Pokémon Red (Unl).nes\n" + totals + "1 of 4 shown\n"},
        {"ТЕТРИС", "Тетрис (Russia).nes\n" + totals + "1 of 4 shown\n"},
        {"ΖΈΛΝΤΑ", "Ζέλντα (Greece).nes\n" + totals + "1 of 4 shown\n"},
        {"POKEMON", "Pokemon Plain.nes\n" + totals + "1 of 4 shown\n"},
    };
    // All cases share one folder, which works because listing leaves nothing behind for the next
    // run.
    for (const Case& c : cases) {
        const RunResult result = folder.Run({"list", "--filter", c.filter});
        EXPECT_EQ(result.status, 0) << c.filter;
        EXPECT_EQ(result.out, c.out) << c.filter;
    }
}

TEST(CliList, TheSmallMarkKeepsOnlyTheRomsBelowTheMultibootLimit) {
    CliFolder folder;
    // The two sizes lie on either side of the limit without fixing its exact value. Big sorts
    // first, so Tiny must still be shown as number 2 although it is the only line.
    folder.Write("Big.nes", InesImage(200016, 1));
    folder.Write("Tiny.nes", InesImage(16400, 2));
    const RunResult result = folder.Run({"list", "--numbers", "--mark", "small"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.substr(0, result.out.find("Total")), "   2  Tiny.nes\n");
    EXPECT_NE(result.out.find("\n1 of 2 shown\n"), std::string::npos);
}

TEST(CliList, WrongUsageIsRefusedBeforeTheScan) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;  // empty: only the status is checked
    };
    // The message names the full set of marks, so a mark added to the command changes this text
    // too.
    const std::string marks = "use bad, inc, unk, ex, ovr, small, notines, dup or patch, comma-separated\n";
    const std::vector<Case> cases = {
        {"an unknown mark among known ones",
         {"list", "--mark", "bad,nope"},
         "tarvelin: list: \"nope\" is not a mark; " + marks},
        {"marks are lower-case words", {"list", "--mark", "BAD"}, "tarvelin: list: \"BAD\" is not a mark; " + marks},
        {"the numbers are in the JSON already", {"list", "--json", "--numbers"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFolder folder;
        const RunResult result = folder.Run(c.args);
        // Status 2 stands for wrong usage. Standard output stays empty, so one unknown mark
        // refuses the whole command: the valid "bad" before "nope" does not yield a partial list.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        if (!c.err.empty()) {
            EXPECT_EQ(result.err, c.err);
        }
    }
}

TEST(CliList, JsonGivesEachEntryItsLineAndMarksAndTheEstimate) {
    ListFolder folder;
    const nlohmann::json json = nlohmann::json::parse(folder.Run({"list", "--json"}).out);
    ASSERT_EQ(json["entries"].size(), 4u);
    struct Expected {
        const char* fileName;
        nlohmann::json marks;
    };
    // Only four marks differ between these ROMs, so the others are fixed here. small is true for
    // all of them, the largest being 24592 bytes.
    auto marks = [](bool bad, bool incompatible, bool unknown, bool excluded) {
        return nlohmann::json{{"bad", bad},         {"incompatible", incompatible},
                              {"unknown", unknown}, {"excluded", excluded},
                              {"overdump", false},  {"small", true},
                              {"notines", false},   {"dup", false},
                              {"patch", false}};
    };
    const std::vector<Expected> expected = {
        {"alpha (U) [b1].nes", marks(true, false, false, false)},
        {"Beta (E).nes", marks(false, false, false, false)},
        {"Delta (J).nes", marks(false, false, true, true)},
        {"Gamma.zip", marks(false, true, false, false)},
    };
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].fileName);
        EXPECT_EQ(json["entries"][k]["fileName"], expected[k].fileName);
        // line counts from 1 and is the number the text view shows with --numbers, while the array
        // index counts from 0.
        EXPECT_EQ(json["entries"][k]["line"], k + 1);
        EXPECT_EQ(json["entries"][k]["marks"], expected[k].marks);
    }
    // The emulator image and each included ROM with its 48 bytes of menu record.
    EXPECT_EQ(json["estimatedBytes"], 4096 + (24592 + 48) + (16400 + 48) + (16400 + 48));
    EXPECT_EQ(json["fitsCartridge"], true);
    EXPECT_EQ(json["shown"], 4);
    // The key is missing altogether without --report, so a reader can tell "not asked for" from an
    // empty list.
    EXPECT_FALSE(json.contains("notTaken"));
}

TEST(CliList, FilteredJsonHoldsOnlyTheKeptRomsWithTheirLines) {
    ListFolder folder;
    const RunResult result = folder.Run({"list", "--json", "--mark", "bad,inc"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json json = nlohmann::json::parse(result.out);
    // count is the size of the whole list and shown the number kept, so entries.size() must be
    // compared with shown.
    EXPECT_EQ(json["count"], 4);
    EXPECT_EQ(json["shown"], 2);
    ASSERT_EQ(json["entries"].size(), 2u);
    EXPECT_EQ(json["entries"][0]["fileName"], "alpha (U) [b1].nes");
    EXPECT_EQ(json["entries"][0]["line"], 1);
    EXPECT_EQ(json["entries"][1]["fileName"], "Gamma.zip");
    EXPECT_EQ(json["entries"][1]["line"], 4);
    // The views' lines stay beside their entries; the totals are still those of every ROM.
    EXPECT_EQ(json["infoLines"], nlohmann::json({"[bad] alpha (U) [b1].nes", "[inc] Gamma.zip"}));
    EXPECT_EQ(json["menuLines"], nlohmann::json({"alpha", "Gamma"}));
    EXPECT_EQ(json["totals"], nlohmann::json({{"roms", "3"}, {"size", "0.47"}, {"unit", " mbit"}}));
}

TEST(CliList, ReportNamesTheFilesThatWereNotTaken) {
    struct Case {
        const char* name;
        std::vector<std::string> junk;  // files that are no archive
        std::vector<std::string> args;
        std::string tail;  // what follows the ROM's line
    };
    // The folder has no emulator image, so the size is the 64-byte ROM with its 48 bytes, 112 in
    // all, which rounds to 0.00.
    const std::string totals = "Total Roms: 1\nTotal Size: 0.00 mbit\n";
    // The report comes last, after the totals and any filter count. Its files are in name order
    // and not in the order they were written: b.zip is made first, but a.ZIP leads. An ending in
    // capitals still marks an archive, and the reason names the format that the ending promised.
    const std::vector<Case> cases = {
        {"none", {}, {"list", "--report"}, totals + "No file was left out.\n"},
        {"one", {"notes.zip"}, {"list", "--report"}, totals + "1 file not taken:\nnotes.zip: not a zip archive\n"},
        {"two, after the count of a filter",
         {"b.zip", "a.ZIP"},
         {"list", "--report", "--filter", "good"},
         totals + "1 of 1 shown\n2 files not taken:\na.ZIP: not a zip archive\nb.zip: not a zip archive\n"},
        {"a 7z and a zip",
         {"c.7z", "c.zip"},
         {"list", "--report"},
         totals + "2 files not taken:\nc.7z: not a 7z archive\nc.zip: not a zip archive\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.Write("Good.nes", InesImage(64, 1));
        for (const std::string& name : c.junk) folder.WriteText(name, "not an archive");
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "Good.nes\n" + c.tail);
        // What --report finds goes to standard output, unlike the same names under --verbose, so
        // the error stream stays empty.
        EXPECT_EQ(result.err, "");
    }
    CliFolder folder;
    folder.WriteText("notes.zip", "not an archive");
    const auto json = nlohmann::json::parse(folder.Run({"list", "--json", "--report"}).out);
    EXPECT_EQ(json["notTaken"], nlohmann::json::parse(R"([{"name": "notes.zip", "reason": "not a zip archive"}])"));
}

TEST(CliList, TheReportNamesFilesThatAreNoRomCopiesAndSubfolders) {
    CliFolder folder;
    folder.Write("Alpha.nes", InesImage(64, 1));
    // Same size and seed, so the bytes are equal and only the name differs. "Alpha copy.nes" comes
    // before "Alpha.nes" in byte order, since a space is lower than a dot, yet it is the one
    // reported as the copy.
    folder.Write("Alpha copy.nes", InesImage(64, 1));
    folder.WriteText("readme.nes", "notes");
    folder.WriteText("notes.zip", "not an archive");
    std::filesystem::create_directories(folder.File("Hacks"));
    // Another seed keeps this ROM from being an exact copy, which would put it among the [dup]
    // files once subfolders are scanned.
    folder.Write("Hacks/Alpha (Hack).nes", InesImage(64, 2));
    const RunResult text = folder.Run({"list", "--report"});
    EXPECT_EQ(text.status, 0) << text.err;
    const std::string report = text.out.substr(text.out.find("1 file not taken:"));
    EXPECT_EQ(report,
              "1 file not taken:\nnotes.zip: not a zip archive\n"
              "1 file is no ROM, marked [not]:\nreadme.nes: not an iNES image, left out of the menu ROM\n"
              "1 exact copy, marked [dup]:\nAlpha copy.nes: the same ROM as Alpha.nes\n"
              "1 subfolder not scanned: `tarvelin set subfolders on` scans them\n");
    const auto json = nlohmann::json::parse(folder.Run({"list", "--json", "--report"}).out);
    EXPECT_EQ(json["notRoms"], nlohmann::json::parse(R"(["readme.nes"])"));
    EXPECT_EQ(json["copies"], nlohmann::json::parse(R"([{"name": "Alpha copy.nes", "copyOf": "Alpha.nes"}])"));
    EXPECT_EQ(json["subfoldersNotScanned"], 1);

    // With the setting the folder's ROMs are in the list by their paths, and the report has no line for it.
    ASSERT_EQ(folder.Run({"set", "subfolders", "on"}).status, 0);
    const RunResult tree = folder.Run({"list", "--report", "--mark", "notines,dup"});
    // Here the list is unfiltered, since the marks in the run above leave the ROM in Hacks out.
    EXPECT_EQ(folder.Run({"list"}).out.find("Hacks/Alpha (Hack).nes\n") != std::string::npos, true);
    EXPECT_EQ(tree.out.find("subfolder"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("[dup] Alpha copy.nes\n"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("[not] readme.nes\n"), std::string::npos) << tree.out;
    EXPECT_EQ(tree.out.find("Hacks/"), std::string::npos) << tree.out;
}

TEST(CliList, TwoCopiesOfOneFolderListEqualTitlesAlike) {
    // "A" and "a" are one title to the sort: the scan's byte order decides between them.
    const std::vector<std::string> names = {"a.nes", "b.zip", "A.nes", "B.nes"};
    std::vector<std::string> outputs;
    // The files are created in one order and then in the opposite one, because a folder may hand
    // out its entries in an order that depends on how it was filled. The list must not show that.
    for (const bool reversed : {false, true}) {
        CliFolder folder;
        std::vector<std::string> made = names;
        if (reversed) std::reverse(made.begin(), made.end());
        for (const std::string& name : made) {
            // Each its own ROM: exact copies would be marked.
            const auto seed = static_cast<uint8_t>(std::find(names.begin(), names.end(), name) - names.begin() + 1);
            if (name.ends_with(".zip")) {
                WriteZippedRom(folder.File(name), "b.nes", InesImage(64, seed));
            } else {
                folder.Write(name, InesImage(64, seed));
            }
        }
        outputs.push_back(folder.Run({"list", "--numbers"}).out);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // Equal output alone would also pass with a wrong order in both folders, so the order itself
    // is fixed here. "A" is byte 0x41 and "a" is 0x61, so the capital comes first, and B.nes comes
    // before b.zip for the same reason.
    EXPECT_EQ(outputs[0].substr(0, outputs[0].find("Total")), "   1  A.nes\n   2  a.nes\n   3  B.nes\n   4  b.zip\n");
}

}  // namespace
}  // namespace tarvelin::testing
