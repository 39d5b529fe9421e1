// The INI file: the 45 lines written byte for byte, the reading rules line by line, the round trip,
// and a save that fails.
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <tuple>

#include "support/FailedSave.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::Joined;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// The mapper list that a read falls back on when the file has no mappers line or can't be opened.
// The same numbers stand in the "#mappers=" comment line expected by the writing test, so a change
// to the defaults has to be made in both places.
const std::vector<int32_t> kDefaultMappers = {0,  1,  2,  3,  4,  7,  9,  11, 15, 16,  17,  18,  19,  21,  22, 23, 24,
                                              25, 26, 32, 33, 34, 65, 66, 67, 68, 69,  70,  71,  72,  73,  75, 76, 78,
                                              79, 80, 86, 87, 92, 93, 94, 97, 99, 105, 151, 152, 180, 228, 232};

// Ties the fields into a tuple of references, so that EXPECT_EQ compares them together. A setting
// left out here goes unnoticed by the tests that compare through it. The tuple refers to `s`
// itself, so it must not outlive it, and a comparison with an earlier state needs a real copy of
// the Settings.
auto Fields(const Settings& s) {
    return std::tie(s.number, s.showsmall, s.lookupname, s.cleanlist, s.usevars, s.padsize, s.usesplash, s.usembyte,
                    s.expert, s.showsize, s.rompath, s.kestrix, s.romfile, s.varsfile, s.splashfile);
}

// The state before an INI file is read: default flags plus the paths derived from the program's
// folder. Tests read on top of it because a file changes just the settings it names.
Settings StartupSettings() {
    Settings settings;
    SetStartupPaths(settings, "/prog/");
    return settings;
}

// Compares the whole file, since comments, blank lines and order are part of the format. The
// heading takes 3 lines, ten flags take 3 each and the paths and mappers take 12, which makes 45.
// Mixed flag values show a flag written to the wrong line.
TEST(IniFile, WritesTheFortyFiveLines) {
    Settings settings;
    settings.number = 1;
    settings.showsmall = 0;
    settings.lookupname = 1;
    settings.cleanlist = 0;
    settings.usevars = 1;
    settings.padsize = 2;  // anything but 1 is written as 0
    settings.usesplash = 1;
    settings.usembyte = 0;
    settings.expert = 1;
    settings.showsize = 1;
    settings.rompath = "/home/u/roms/";
    settings.kestrix = "/home/u/kestrix.gba";
    settings.romfile = "/home/u/out.gba";
    settings.varsfile = "/home/u/tarvelw.mdb";
    settings.splashfile = "/home/u/splash.raw";
    MapperTable mappers;
    // The writer puts a separator after each number, the last one too, and takes negative numbers
    // as they are: "0|4|-1|255|".
    mappers.values = {0, 4, -1, 255};
    const std::string expected =
        "# Tarvelin ini\r\n"
        "# lines starting with # are comments ignored by program\r\n"
        "\r\n"
        "# 1 to use numbering of the menu\r\n"
        "number=1\r\n"
        "\r\n"
        "# 1 to show multibootable roms <190k in the menu\r\n"
        "showsmall=0\r\n"
        "\r\n"
        "# 1 to use names in database for menu\r\n"
        "lookupname=1\r\n"
        "\r\n"
        "# 1 to clean out the ( and [ stuff from GoodNES roms\r\n"
        "cleanlist=0\r\n"
        "\r\n"
        "# 1 to use variables from list\r\n"
        "usevars=1\r\n"
        "\r\n"
        "# 1 to pad file to power of 2 size for multibooting\r\n"
        "padsize=0\r\n"
        "\r\n"
        "# 1 to use splash screen\r\n"
        "usesplash=1\r\n"
        "\r\n"
        "# 1 to use megabyte for sizes\r\n"
        "usembyte=0\r\n"
        "\r\n"
        "# 1 to use expert mode\r\n"
        "expert=1\r\n"
        "\r\n"
        "# 1 to show sizes in filelist\r\n"
        "showsize=1\r\n"
        "\r\n"
        "# path to roms\r\n"
        "rompath=/home/u/roms/\r\n"
        "# filenames to use\r\n"
        "kestrix=/home/u/kestrix.gba\r\n"
        "romfile=/home/u/out.gba\r\n"
        "varsfile=/home/u/tarvelw.mdb\r\n"
        "splashfile=/home/u/splash.raw\r\n"
        "\r\n"
        "# Mappers to support\r\n"
        "# mapper for Kestrix v9 (vossel)\r\n"
        "#mappers=0|1|2|3|4|7|9|11|15|16|17|18|19|21|22|23|24|25|26|32|33|34|65|66|67|68|69|70|71|72|73|75|76|78|"
        "79|80|86|87|92|93|94|97|99|105|151|152|180|228|232|\r\n"
        "mappers=0|4|-1|255|\r\n";
    TempDir dir;
    ASSERT_TRUE(WriteSettings(dir.File("tarvelw.ini"), settings, mappers));
    EXPECT_EQ(ReadText(dir.File("tarvelw.ini")), expected);

    // An empty mapper table gives "mappers=" alone as the last line.
    const std::string empty = FormatSettings(settings, MapperTable{});
    // The 11 characters are a line feed, the 8 of "mappers=" and CR LF. The leading line feed
    // matters: without it the end of a "#mappers=" line would match as well.
    EXPECT_EQ(empty.substr(empty.size() - 11), "\nmappers=\r\n");
}

// Runs small files through ReadSettings and compares the full result, so a line that changes a
// second setting by mistake fails too. A flag depends on the first character after the equals
// sign: "10" gives 1, while "true", " 1" and nothing give 0. Keys must match exactly, in case and
// without blanks.
TEST(IniFile, ReadsLineByLine) {
    // With "kestrix=" in front, 249 characters come before "number=1". A reader that took long
    // lines in pieces could mistake that tail for a line of its own.
    const std::string longPath = std::string(241, 'k');
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // A plain function pointer, so the lambdas can't capture anything. That is why the long
        // path case builds its 241 characters again instead of using longPath.
        void (*expect)(Settings&);  // what changes from the start-up settings
        // The whole table expected after the read. An item takes at most three characters and the
        // one after it is passed over as the separator: "1234|5|1000" gives 123, skips the 4,
        // finds an empty item (0) before the bar, then gives 5 and 100.
        std::vector<int32_t> mappers;
        // False cuts the line end off the last line, to show that a setting at the very end of the
        // file still counts.
        bool lastLineEnded = true;
    };
    const Case cases[] = {
        {"flag 1", {"number=1"}, [](Settings& s) { s.number = 1; }, kDefaultMappers},
        {"flag 10", {"showsize=10"}, [](Settings& s) { s.showsize = 1; }, kDefaultMappers},
        {"flag true", {"lookupname=true"}, [](Settings& s) { s.lookupname = 0; }, kDefaultMappers},
        {"flag blank 1", {"cleanlist= 1"}, [](Settings& s) { s.cleanlist = 0; }, kDefaultMappers},
        {"flag empty", {"usevars="}, [](Settings& s) { s.usevars = 0; }, kDefaultMappers},
        {"flag yes", {"usesplash=yes"}, [](Settings&) {}, kDefaultMappers},
        {"flag at the file's end", {"expert=1"}, [](Settings& s) { s.expert = 1; }, kDefaultMappers, false},
        {"key in other case", {"Expert=1", "NUMBER=1"}, [](Settings&) {}, kDefaultMappers},
        {"key with blanks", {" expert=1", "number =1", "padsize\t=1"}, [](Settings&) {}, kDefaultMappers},
        {"comments and sections", {"#number=1", "[settings]", "number", "=1"}, [](Settings&) {}, kDefaultMappers},
        {"rompath gets its separator", {"rompath=/roms"}, [](Settings& s) { s.rompath = "/roms/"; }, kDefaultMappers},
        {"rompath keeps its separator", {"rompath=/roms/"}, [](Settings& s) { s.rompath = "/roms/"; }, kDefaultMappers},
        {"empty path", {"kestrix="}, [](Settings& s) { s.kestrix = ""; }, kDefaultMappers},
        {"path with blanks and =",
         {"romfile= my out=1.gba "},
         [](Settings& s) { s.romfile = " my out=1.gba "; },
         kDefaultMappers},
        // A line is read whole: its tail is never a setting of its own.
        {"a long path line is one value",
         {"kestrix=" + longPath + "number=1"},
         [](Settings& s) { s.kestrix = std::string(241, 'k') + "number=1"; },
         kDefaultMappers},
        {"a value longer than its field is cut to the field",
         {"kestrix=" + std::string(300, 'k')},
         [](Settings& s) { s.kestrix = std::string(259, 'k'); },
         kDefaultMappers},
        {"a long comment stays a comment",
         {"#" + std::string(247, ' ') + "padsize=1", "#" + longPath + "romfile=/x"},
         [](Settings&) {},
         kDefaultMappers},
        {"no mappers line", {"number=0"}, [](Settings&) {}, kDefaultMappers},
        {"mappers empty", {"mappers="}, [](Settings&) {}, {}},
        {"two mappers lines, the last wins", {"mappers=1|2|", "mappers=3|"}, [](Settings&) {}, {3}},
        {"mappers without the last separator", {"mappers=0|1"}, [](Settings&) {}, {0, 1}},
        {"mappers at the file's end", {"mappers=0|1|"}, [](Settings&) {}, {0, 1}, false},
        {"empty item", {"mappers=4||5|"}, [](Settings&) {}, {4, 0, 5}},
        {"duplicates and order kept", {"mappers=9|1|9|"}, [](Settings&) {}, {9, 1, 9}},
        {"items longer than three characters", {"mappers=1234|5|1000"}, [](Settings&) {}, {123, 0, 5, 100}},
        {"mapper items read as leading numbers", {"mappers= 7|x|-2|"}, [](Settings&) {}, {7, 0, -2}},
        {"the mapper comment is no list", {"#mappers=1|"}, [](Settings&) {}, kDefaultMappers},
    };
    TempDir dir;
    const std::string path = dir.File("tarvelw.ini");
    // Each case runs with both line ends, as a CR left on a value would show up in the paths.
    for (const char* lineEnd : {"\r\n", "\n"}) {
        for (const auto& c : cases) {
            std::string bytes = Joined(c.lines, lineEnd);
            // Takes off two bytes for CR LF and one for LF. It relies on a case having at least
            // one line.
            if (!c.lastLineEnded) bytes.resize(bytes.size() - std::string(lineEnd).size());
            WriteText(path, bytes);
            Settings settings = StartupSettings();
            Settings expected = StartupSettings();
            c.expect(expected);
            MapperTable mappers;
            // 77 is neither a default nor in an expected list, so it shows whether the read
            // replaced the table. "mappers=" must leave it empty, not holding 77.
            mappers.values = {77};
            ReadSettings(path, settings, mappers);
            const std::string what = std::string(c.name) + (lineEnd[0] == '\r' ? " (CR LF)" : " (LF)");
            EXPECT_EQ(Fields(settings), Fields(expected)) << what;
            EXPECT_EQ(mappers.values, c.mappers) << what;
        }
    }
}

// Settings and mappers part ways here: without a readable file the settings stay as the caller had
// them, but the mapper table is filled with the defaults. A folder under the file's name gives the
// same result as no file.
TEST(IniFile, MissingFileKeepsTheSettingsAndTakesTheDefaultMappers) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("dir.ini"));
    for (const std::string& path : {dir.File("none.ini"), dir.File("dir.ini")}) {
        Settings settings = StartupSettings();
        // Number starts at 0, so setting it to 1 first would expose a read that resets the
        // settings.
        settings.number = 1;
        settings.lookupname = 0;
        // A copy, because Fields only refers to the object it is given and would otherwise compare
        // the settings with themselves.
        const Settings before = settings;
        MapperTable mappers;
        ReadSettings(path, settings, mappers);
        EXPECT_EQ(Fields(settings), Fields(before)) << path;
        EXPECT_EQ(mappers.values, kDefaultMappers) << path;
    }
}

// What goes out must come back unchanged, which holds for values the reader doesn't adjust:
// rompath already ends in a separator, and the 200 characters of romfile fit the 259 that a path
// field keeps.
TEST(IniFile, WriteThenReadGivesTheSameSettings) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.ini");
    for (int pattern : {0, 1}) {
        Settings written;
        int32_t* flags[] = {&written.number,  &written.showsmall, &written.lookupname, &written.cleanlist,
                            &written.usevars, &written.padsize,   &written.usesplash,  &written.usembyte,
                            &written.expert,  &written.showsize};
        // Alternates the flags and swaps them on the second pass: number is 0 then 1, showsmall 1
        // then 0. Each flag is so tested with both values, and neighbours that were mixed up would
        // differ.
        for (int i = 0; i < 10; ++i) *flags[i] = (i + pattern) % 2;
        written.rompath = "/r o m s/";
        written.kestrix = "/k/kestrix v9.gba";
        written.romfile = std::string(200, 'o');
        written.varsfile = "rel/tarvelw.mdb";
        // An empty path has to be read back as empty and replace the start-up path, not count as a
        // missing setting.
        written.splashfile = "";
        MapperTable mappers;
        // Unsorted and with a duplicate, because order and repeats belong to the list.
        mappers.values = {232, 0, 4, 4};
        ASSERT_TRUE(WriteSettings(path, written, mappers));
        Settings read = StartupSettings();
        MapperTable readMappers;
        ReadSettings(path, read, readMappers);
        EXPECT_EQ(Fields(read), Fields(written)) << pattern;
        EXPECT_EQ(readMappers.values, mappers.values) << pattern;
    }
}

TEST(IniFile, PathWithLineBreakCannotAddLines) {
    // The format has no escaping: a path is written up to its first line break, so its rest can never
    // be read back as a setting of its own.
    Settings written = StartupSettings();
    written.romfile = "/out.gba\nnumber=1";
    // Here the break is CR LF, so the cut has to come at the CR. Cutting at the LF would leave a
    // stray CR in the value.
    written.kestrix = "/k.gba\r\nexpert=1";
    TempDir dir;
    ASSERT_TRUE(WriteSettings(dir.File("tarvelw.ini"), written, MapperTable{}));
    const std::string bytes = ReadText(dir.File("tarvelw.ini"));
    // Searching up to the next key proves that nothing of the cut text was left between the two
    // lines.
    EXPECT_NE(bytes.find("\r\nromfile=/out.gba\r\nvarsfile="), std::string::npos);
    EXPECT_NE(bytes.find("\r\nkestrix=/k.gba\r\nromfile="), std::string::npos);
    Settings read = StartupSettings();
    MapperTable mappers;
    ReadSettings(dir.File("tarvelw.ini"), read, mappers);
    // Both flags are 0 at start-up, so a 1 could only come from the text after a line break in a
    // path.
    EXPECT_EQ(read.number, 0);
    EXPECT_EQ(read.expert, 0);
    EXPECT_EQ(read.romfile, "/out.gba");
}

TEST(IniFile, FailedSaveKeepsTheOldFile) {
    // The helper chooses the path and needs the result of the save, so the lambda hands back what
    // WriteSettings returns.
    testing::ExpectFailedSavesKeepTheOldFile("tarvelw.ini", "number=1\r\n", [](const std::string& path) {
        return WriteSettings(path, StartupSettings(), MapperTable{});
    });
}

// One known setting is enough for Read, whatever other lines stand around it, unlike tarvelw.cfg,
// where a single odd line spoils the file. Without a setting, a file passes just when it holds
// nothing but comments and blank lines, or is empty. Size comes before content: the case that
// starts with a good number=1 is still refused, because its comment alone takes it past
// kMaxIniBytes.
TEST(IniFile, AFileWithoutOneSettingIsNotUnderstood) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // nothing: no file
        IniRead read;
    };
    // The UTF-16 text needs its length of 20 spelled out, as its zero bytes would end a plain
    // literal after the first letter.
    const Case cases[] = {
        {"no file", std::nullopt, IniRead::Missing},
        {"a setting", "number=1\r\n", IniRead::Read},
        {"a setting among other lines", "[settings]\r\nhello\r\nexpert=1\r\n", IniRead::Read},
        {"comments and blank lines only", "# mine\r\n\r\n  \r\n", IniRead::Read},
        {"an empty file", "", IniRead::Read},
        {"another program's file", "[settings]\r\nhello world\r\n", IniRead::NotUnderstood},
        {"UTF-16", std::string("n\0u\0m\0b\0e\0r\0=\0001\0\r\0\n\0", 20), IniRead::NotUnderstood},
        {"settings, then more than a settings file holds", "number=1\r\n# " + std::string(kMaxIniBytes, 'c') + "\r\n",
         IniRead::NotUnderstood},
        {"one setting longer than a settings file", "kestrix=" + std::string(kMaxIniBytes, 'k'),
         IniRead::NotUnderstood},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Without a text nothing is written, so the new folder stays empty and the read meets a
        // missing file.
        if (c.text) WriteText(dir.File("tarvelw.ini"), *c.text);
        Settings settings;
        MapperTable mappers;
        EXPECT_EQ(ReadSettings(dir.File("tarvelw.ini"), settings, mappers), c.read) << c.name;
    }
}

}  // namespace
}  // namespace tarvelin
