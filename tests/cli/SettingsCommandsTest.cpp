// `tarvelin set`, `tarvelin mappers` and `tarvelin options`: the INI file they write, byte for byte,
// and the options dialog's checks of the files that the options need.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

// The INI file writes a bar after each number, the last included. The command line shows the list
// without that last bar, so tests of the output cut one character off.
const std::string kDefaultMappers =
    "0|1|2|3|4|7|9|11|15|16|17|18|19|21|22|23|24|25|26|32|33|34|65|66|67|68|69|70|71|72|73|75|76|78|79|80|86|87|"
    "92|93|94|97|99|105|151|152|180|228|232|";

// The options dialog's warnings as the command line shows them: the message, then its hint.
std::string NoDatabaseLines(const std::string& path) {
    // Both look-ups read the main database, so one message serves whether lookupname, usevars or
    // the path itself was set.
    return "Warning! Unable To Find Main Database\n  looked for " + path +
           "; lookupname and usevars stay off; set the path with: tarvelin set varsfile PATH\n";
}
std::string NoSplashLines(const std::string& path) {
    return "Warning! Unable To Find Splash File\n  looked for " + path +
           "; usesplash stays off; make one with: tarvelin splash import IMAGE, or set the path with: tarvelin set "
           "splashfile PATH\n";
}
// Unlike the database and splash warnings this one switches nothing off: the path is stored and
// the command still ends with status 0.
std::string NoKestrixLines(const std::string& path) {
    return "Warning! Unable To Find Kestrix Rom\n  looked for " + path +
           "; a build needs it; set another with: tarvelin set kestrix PATH\n";
}
// The caption is the only difference between the two places that refuse such an output: "Warning!"
// from set and "Error!" from build.
std::string OutputIsInputLines(const std::string& caption) {
    return caption +
           " Output Rom File Is One Of The Input Files\n  the romfile must be none of the files that a build reads or "
           "the program keeps; set another with: tarvelin set romfile PATH\n";
}

// The 45 lines of tarvelw.ini; values maps a key ("number", "rompath", "mappers") to what follows
// its "=", and every key it does not name has its start-up value for the program directory home.
std::string IniText(const std::string& home, std::map<std::string, std::string> values) {
    // The key is looked for before it is read, since the map's [] would add a missing key with an
    // empty value. An empty value given on purpose is kept: "mappers" mapped to "" writes
    // "mappers=", while leaving it out writes the built-in list.
    auto value = [&](const std::string& key, const std::string& startup) {
        return values.count(key) ? values[key] : startup;
    };
    return CrLfLines({
        "# Tarvelin ini",
        "# lines starting with # are comments ignored by program",
        "",
        "# 1 to use numbering of the menu",
        "number=" + value("number", "0"),
        "",
        "# 1 to show multibootable roms <190k in the menu",
        "showsmall=" + value("showsmall", "0"),
        "",
        "# 1 to use names in database for menu",
        "lookupname=" + value("lookupname", "1"),
        "",
        "# 1 to clean out the ( and [ stuff from GoodNES roms",
        "cleanlist=" + value("cleanlist", "1"),
        "",
        "# 1 to use variables from list",
        "usevars=" + value("usevars", "1"),
        "",
        "# 1 to pad file to power of 2 size for multibooting",
        "padsize=" + value("padsize", "0"),
        "",
        "# 1 to use splash screen",
        "usesplash=" + value("usesplash", "0"),
        "",
        "# 1 to use megabyte for sizes",
        "usembyte=" + value("usembyte", "0"),
        "",
        "# 1 to use expert mode",
        "expert=" + value("expert", "0"),
        "",
        "# 1 to show sizes in filelist",
        "showsize=" + value("showsize", "0"),
        "",
        "# path to roms",
        "rompath=" + value("rompath", home),
        "# filenames to use",
        "kestrix=" + value("kestrix", home + "kestrix.gba"),
        "romfile=" + value("romfile", home + "KestrixMenu.gba"),
        "varsfile=" + value("varsfile", home + "tarvelw.mdb"),
        "splashfile=" + value("splashfile", home + "splash.raw"),
        "",
        "# Mappers to support",
        "# mapper for Kestrix v9 (vossel)",
        "#mappers=" + kDefaultMappers,
        "mappers=" + value("mappers", kDefaultMappers),
    });
}

struct SetCase {
    const char* name;
    std::vector<std::string> args;
    // Which of the needed files exist before the command runs. They decide whether an option can
    // be switched on and which warnings come with it.
    bool withMainDatabase, withSplash, withKestrix;
    int status;
    std::string err;
    std::map<std::string, std::string> written;  // INI values that differ from the start-up ones
    std::string out;                             // the line shown, "" for none
};

// The table pairs a command with the status, both outputs and the full INI file it leaves. Since
// the whole file is compared, a setting that changes without being named in the case is found too.
TEST(CliSet, WritesTheIniFileAsTheWindowDoes) {
    const std::string h = "<home>";  // stands for the program directory in the cases
    // Status 1 means that an option did not stay on as asked or as it was loaded. Storing "number"
    // without a main database is a success although both look-ups are written as 0; asking for
    // usevars there, or moving varsfile to a missing file, warns and gives 1. A missing ROM folder
    // or emulator image is stored with a warning and status 0.
    const std::vector<SetCase> cases = {
        {"an option on, the look-ups already off without a main database",
         {"set", "number", "on"},
         false,
         false,
         true,
         0,
         "",
         {{"number", "1"}, {"lookupname", "0"}, {"usevars", "0"}},
         "number      on   Number Roms"},
        {"an option off, the main database there",
         {"set", "cleanlist", "OFF"},
         true,
         false,
         true,
         0,
         "",
         {{"cleanlist", "0"}},
         "cleanlist   off  Clean Rom Names"},
        {"yes, true and 1 mean on",
         {"set", "showsize", "yes"},
         true,
         false,
         true,
         0,
         "",
         {{"showsize", "1"}},
         "showsize    on   Show File Size In Rom List"},
        {"the splash switched on with its file",
         {"set", "usesplash", "true"},
         true,
         true,
         true,
         0,
         "",
         {{"usesplash", "1"}},
         "usesplash   on   Use Splash Screen"},
        {"the splash switched on without its file stays off",
         {"set", "usesplash", "1"},
         true,
         false,
         true,
         1,
         NoSplashLines(h + "splash.raw"),
         {},
         "usesplash   off  Use Splash Screen"},
        {"a look-up switched on without the main database stays off",
         {"set", "usevars", "on"},
         false,
         false,
         true,
         1,
         NoDatabaseLines(h + "tarvelw.mdb"),
         {{"lookupname", "0"}, {"usevars", "0"}},
         "usevars     off  Look Up Variables"},
        {"a main database that is not there switches both look-ups off",
         {"set", "varsfile", "gone.mdb"},
         true,
         false,
         true,
         1,
         NoDatabaseLines(h + "gone.mdb"),
         {{"varsfile", h + "gone.mdb"}, {"lookupname", "0"}, {"usevars", "0"}},
         "varsfile    <home>gone.mdb"},
        {"a relative ROM path, taken from the working directory, gets its separator",
         {"set", "rompath", "roms/nes"},
         true,
         false,
         true,
         0,
         "tarvelin: set: warning: " + h +
             "roms/nes/ is not there; it is kept (a card may be out), but list and build "
             "fail until it is a folder of ROMs\n",
         {{"rompath", h + "roms/nes/"}},
         "rompath     <home>roms/nes/"},
        {"an emulator image that is not there is stored, with the dialog's warning",
         {"set", "kestrix", "/no/such/kestrix.gba"},
         true,
         false,
         true,
         0,
         NoKestrixLines("/no/such/kestrix.gba"),
         {{"kestrix", "/no/such/kestrix.gba"}},
         "kestrix     /no/such/kestrix.gba"},
        {"an output path, normalised",
         {"set", "romfile", "out/../menu.gba"},
         true,
         false,
         true,
         0,
         "",
         {{"romfile", h + "menu.gba"}},
         "romfile     <home>menu.gba"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        // The program directory is known only once the folder exists, so the placeholder is
        // replaced here, at each place where it stands. The text is taken by value, which leaves
        // the table as it is.
        auto home = [&](std::string text) {
            for (std::size_t at; (at = text.find(h)) != std::string::npos;) text.replace(at, h.size(), folder.Home());
            return text;
        };
        if (c.withMainDatabase) folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
        // One splash screen is 240 x 160 pixels of two bytes, 76800 bytes in all; a file of
        // another length would be refused.
        if (c.withSplash) folder.Write("splash.raw", Bytes(76800));
        // The image is present in all of these cases, so that its warning does not mix with the
        // one a case is about.
        if (c.withKestrix) folder.WriteText("kestrix.gba", "KTRX");
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, home(c.err));
        EXPECT_EQ(result.out, home(c.out) + "\n");
        std::map<std::string, std::string> written;
        for (const auto& [key, value] : c.written) written[key] = home(value);
        EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), written));
    }
}

// A refused value leaves the INI file untouched, down to its missing lines; an accepted one
// rewrites the file in full and keeps the values that were in it.
TEST(CliSet, KeepsWhatTheIniFileHeldAndRefusesWhatItCannotHold) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string errStart;
    };
    // The length counts the separator that is added to a ROM path: a slash and 258 letters are 259
    // characters, and the added slash makes 260, one too many. The names of settings are matched
    // in their exact letter case, unlike on and off.
    const std::vector<Case> cases = {
        {"a path with a line break", {"set", "romfile", "menu\n.gba"}, "tarvelin: set: a path cannot hold a line break"},
        {"a path with a carriage return",
         {"set", "rompath", "roms\r"},
         "tarvelin: set: a path cannot hold a line break"},
        {"an empty path", {"set", "splashfile", ""}, "tarvelin: set: the path is empty"},
        // A path holds 259 characters, the ROM path's separator included.
        {"a path too long for its field",
         {"set", "rompath", "/" + std::string(258, 'r')},
         "tarvelin: set: the path /rrr"},
        {"an unknown setting", {"set", "Number", "on"}, "tarvelin: set: there is no setting \"Number\""},
        {"a value that is not on or off", {"set", "expert", "2"}, "tarvelin: set: expert is on or off"},
        // A build could only fail there.
        {"a menu ROM in a folder that is not there",
         {"set", "romfile", "/no/such/folder/menu.gba"},
         "tarvelin: set: the folder /no/such/folder is not there: make it first\n"},
        {"a menu ROM inside a file",
         {"set", "romfile", "/dev/null/menu.gba"},
         "tarvelin: set: /dev/null is not a directory: the menu ROM cannot be written into it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        // This short file would become the full one on any save, so comparing it shows that
        // nothing was written at all, even with the same values.
        const std::string before = "number=1\r\nkestrix=/k.gba\r\n";
        folder.WriteText("tarvelw.ini", before);
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 2);
        // Only the start is compared, because the message for the long path quotes the path; if
        // the message is shorter than the expected start, the two still differ.
        EXPECT_EQ(result.err.substr(0, c.errStart.size()), c.errStart) << result.err;
        EXPECT_EQ(folder.Text("tarvelw.ini"), before);
    }

    // A path of exactly the longest length is taken, and an existing file's other values are kept.
    CliFolder folder;
    folder.WriteText("tarvelw.ini", "number=1\r\nexpert=1\r\nmappers=4|0|\r\n");
    folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
    folder.WriteText("kestrix.gba", "KTRX");
    // A slash, 257 letters and the closing slash are 259 characters, and no separator has to be
    // added. The folder does not exist, which for a ROM path is a warning and not a failure.
    const std::string longest = "/" + std::string(257, 'r') + "/";
    const RunResult result = folder.Run({"set", "rompath", longest});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Text("tarvelw.ini"),
              IniText(folder.Home(), {{"number", "1"}, {"expert", "1"}, {"rompath", longest}, {"mappers", "4|0|"}}));
}

// timeout(1), found on the search path; "" when there is none.
std::string TimeoutProgram() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The limit is inclusive so that an empty entry at the end is tried as well. With "/a:/b", of
    // length 5, the entries are taken at 0 and 3, and the next start, 6, ends the loop.
    for (std::size_t start = 0; start <= dirs.size();) {
        // After the last colon find gives npos, the largest value there is, and the smaller of the
        // two is then the end of the string.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / "timeout";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// folder.Run(args) under timeout(1): a run that waits for ever on a FIFO ends after a minute, with
// the status 124.
RunResult RunWithTimeout(const CliFolder& folder, const std::vector<std::string>& args) {
    const std::string timeout = TimeoutProgram();
    if (timeout.empty()) {
        // A missing timeout program must fail the test and not pass unnoticed. ADD_FAILURE is used
        // because the fatal assertions of GoogleTest work only in functions that return nothing.
        ADD_FAILURE() << "the FIFO tests need timeout(1)";
        return {};
    }
    // The arguments of timeout(1) come in this order: the seconds, the program to run, then that
    // program's own arguments.
    std::vector<std::string> all = {"60", TARVELIN_EXECUTABLE, "--home", folder.Home()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(timeout, all, folder.dir.Path());
}

// Opening a FIFO to read waits until someone opens it to write, and nobody does here. A command
// that opened the file before looking at its kind would hang, so each run has a time limit.
TEST(CliSet, AFifoAsTheEmulatorImageCountsAsMissingWithoutBlocking) {
    CliFolder folder;
    folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
    folder.WriteText("kestrix.gba", "KTRX");
    const std::string fifo = folder.File("pipe.gba");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Stored with the warning of a missing emulator image, as `set` does for one that is not there.
    const RunResult set = RunWithTimeout(folder, {"set", "kestrix", fifo});
    EXPECT_EQ(set.status, 0) << "124: blocked on the FIFO";
    EXPECT_EQ(set.err, NoKestrixLines(fifo));
    EXPECT_EQ(set.out, "kestrix     " + fifo + "\n");
    EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), {{"kestrix", fifo}}));
    // The commands after it load the settings with the FIFO in them, and check it again.
    const RunResult number = RunWithTimeout(folder, {"set", "number", "on"});
    EXPECT_EQ(number.status, 0) << "124: blocked on the FIFO";
    EXPECT_EQ(number.err, NoKestrixLines(fifo));
    EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), {{"kestrix", fifo}, {"number", "1"}}));
    const RunResult options = RunWithTimeout(folder, {"options"});
    EXPECT_EQ(options.status, 0) << "124: blocked on the FIFO";
    EXPECT_NE(options.out.find("\nkestrix     " + fifo + "\n"), std::string::npos) << options.out;
}

// The path is set first and the option that needs it afterwards. Whichever of the two commands
// meets the FIFO or directory with the option on refuses it.
TEST(CliSet, AFileThatIsNoRegularFileIsRefusedAsTheDialogRefusesIt) {
    // "<odd>": the FIFO or directory.
    const std::string noDatabase = NoDatabaseLines("<odd>");
    const std::string noSplash = NoSplashLines("<odd>");
    struct Case {
        const char* name;
        bool fifo;         // else a directory
        const char* path;  // the setting given the FIFO or directory
        // It is 1 when setting the path already switches a look-up off, and 0 when the option that
        // needs the file is off and the path is just stored.
        int pathStatus;    // of `set PATH it`
        std::string pathErr;
        const char* option;  // then `set OPTION on`: refused
        std::string optionErr, optionOut;
        std::map<std::string, std::string> written;  // the INI values after both, beside the path
    };
    const std::vector<Case> cases = {
        // The look-ups are on as the settings are loaded, so the path itself is refused already.
        {"a directory as the main database",
         false,
         "varsfile",
         1,
         noDatabase,
         "lookupname",
         noDatabase,
         "lookupname  off  Look Up Database Name\n",
         {{"lookupname", "0"}, {"usevars", "0"}}},
        {"a FIFO as the main database",
         true,
         "varsfile",
         1,
         noDatabase,
         "usevars",
         noDatabase,
         "usevars     off  Look Up Variables\n",
         {{"lookupname", "0"}, {"usevars", "0"}}},
        // The splash is off as the settings are loaded: the path is taken, the option is refused.
        {"a directory as the splash file",
         false,
         "splashfile",
         0,
         "",
         "usesplash",
         noSplash,
         "usesplash   off  Use Splash Screen\n",
         {}},
        {"a FIFO as the splash file",
         true,
         "splashfile",
         0,
         "",
         "usesplash",
         noSplash,
         "usesplash   off  Use Splash Screen\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
        // A good splash file lies at the start-up path, so the refusal can only come from the path
        // that the case sets.
        folder.Write("splash.raw", Bytes(76800));
        folder.WriteText("kestrix.gba", "KTRX");
        const std::string odd = folder.File("odd");
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(odd));
        }
        const RunResult path = RunWithTimeout(folder, {"set", c.path, odd});
        EXPECT_EQ(path.status, c.pathStatus) << "124: blocked on the FIFO";
        auto named = [&](std::string text) {
            // Five is the length of the placeholder "<odd>". The path put in its place does not
            // hold the placeholder, so the loop comes to an end.
            for (std::size_t at; (at = text.find("<odd>")) != std::string::npos;) text.replace(at, 5, odd);
            return text;
        };
        EXPECT_EQ(path.err, named(c.pathErr));
        // The second run finds the path in the INI file that the first one wrote, so the two must
        // run in this order.
        const RunResult option = RunWithTimeout(folder, {"set", c.option, "on"});
        EXPECT_EQ(option.status, 1) << "124: blocked on the FIFO";
        EXPECT_EQ(option.err, named(c.optionErr));
        EXPECT_EQ(option.out, c.optionOut);
        std::map<std::string, std::string> written = c.written;
        // The path itself stays stored although the option was refused: only the option falls back
        // to off.
        written[c.path] = odd;
        EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), written));
    }
}

TEST(CliSet, AnOptionSwitchedOffByOkLeavesTheChangeAskedFor) {
    // The splash on in the file without its file, no emulator image: "OK" switches the splash off with
    // its warning, and a second "OK", as the dialog would be given then, stores the number and warns of
    // the emulator image.
    CliFolder folder;
    // The file holds this one line, so the other settings have their start-up values, and the
    // look-ups stay on because the main database is written next.
    folder.WriteText("tarvelw.ini", "usesplash=1\r\n");
    folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
    const RunResult result = folder.Run({"set", "number", "on"});
    // The number is stored, and the status is still 1, because the splash did not stay on as the
    // file had it.
    EXPECT_EQ(result.status, 1);
    // The order of the warnings is part of the check: the splash file's comes first and the
    // emulator image's after it.
    EXPECT_EQ(result.err, NoSplashLines(folder.File("splash.raw")) + NoKestrixLines(folder.File("kestrix.gba")));
    EXPECT_EQ(result.out, "number      on   Number Roms\n");
    // The splash is off again in the saved file; as 0 is its start-up value, it needs no entry
    // here.
    EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), {{"number", "1"}}));
}

TEST(CliSet, AnOutputThatIsAnInputIsRefusedAndTheFileKept) {
    struct Case {
        const char* name;
        std::string target;  // what romfile is set to, in the program directory
        bool link;           // a symbolic link to it instead
    };
    // The refusal goes by what a path leads to and by the names that the program uses. The loop
    // writes no tarvelw.win, tarvelw.lock or readme.txt, and their names are refused all the same;
    // a link with a harmless name is refused because of its target.
    const Case cases[] = {
        {"the emulator image", "kestrix.gba", false},
        {"the splash file", "splash.raw", false},
        {"the main database", "tarvelw.mdb", false},
        {"tarvelw.ini", "tarvelw.ini", false},
        {"tarvelw.cdb", "tarvelw.cdb", false},
        {"a link to tarvelw.cdb", "tarvelw.cdb", true},
        {"a link to the emulator image", "kestrix.gba", true},
        {"the saved menu order", "tarvelw.ord", false},
        {"the window's state", "tarvelw.win", false},
        {"the program directory's lock", "tarvelw.lock", false},
        {"the readme", "readme.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
        folder.Write("splash.raw", Bytes(76800, 5));
        folder.WriteText("kestrix.gba", "KTRX");
        folder.WriteText("tarvelw.cdb", CustomDatabaseText({"0000abcd|Mine|0|0|0"}));
        folder.WriteText("tarvelw.ini", IniText(folder.Home(), {}));
        folder.WriteText("tarvelw.ord", "0000abcd|Game.nes\r\n");
        const std::string before = folder.Text(c.target);
        std::string path = folder.File(c.target);
        if (c.link) {
            // The new name gives no hint of the file behind it, so a check that compared names
            // without following the link would let a build write through it.
            path = folder.File("link.gba");
            std::filesystem::create_symlink(folder.File(c.target), path);
        }
        const RunResult set = folder.Run({"set", "romfile", path});
        EXPECT_EQ(set.status, 1);
        EXPECT_EQ(set.err, OutputIsInputLines("Warning!"));
        EXPECT_EQ(set.out, "romfile     " + folder.File("KestrixMenu.gba") + "\n");
        // The refused path is not stored (for tarvelw.ini itself, that is what the file holds).
        EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), {}));
        if (c.target != "tarvelw.ini") {
            EXPECT_EQ(folder.Text(c.target), before);
        }

        // Set by hand in the file, the build refuses it too.
        folder.WriteText("tarvelw.ini", IniText(folder.Home(), {{"romfile", path}}));
        folder.Write("Game.nes", InesImage(64, 1));
        // The text is read again because the line above may have just changed the target: for the
        // case of tarvelw.ini it is the file written there.
        const std::string beforeBuild = folder.Text(c.target);
        const RunResult build = folder.Run({"build"});
        EXPECT_EQ(build.status, 1);
        EXPECT_EQ(build.err, OutputIsInputLines("Error!"));
        EXPECT_EQ(folder.Text(c.target), beforeBuild);
    }
}

// No build can write the menu ROM in a folder's place: the folder is refused as the dialog refuses
// it, and the setting kept.
TEST(CliSet, AFolderIsRefusedAsTheOutput) {
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
    folder.WriteText("tarvelw.ini", IniText(folder.Home(), {}));
    std::filesystem::create_directory(folder.File("card"));
    // The folder is tried with and without a closing slash, since either may be typed and neither
    // names a file.
    for (const std::string& path : {folder.File("card"), folder.File("card") + "/"}) {
        SCOPED_TRACE(path);
        const RunResult set = folder.Run({"set", "romfile", path});
        EXPECT_EQ(set.status, 1);
        EXPECT_EQ(set.err,
                  "Warning! Output Rom File Is A Folder\n  the romfile names the menu ROM's file, never a folder; set "
                  "one with: tarvelin set romfile PATH\n");
        EXPECT_EQ(set.out, "romfile     " + folder.File("KestrixMenu.gba") + "\n");
        EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), {}));
    }
    // A file in it is taken.
    const RunResult inside = folder.Run({"set", "romfile", folder.File("card/menu.gba")});
    EXPECT_EQ(inside.status, 0) << inside.err;
    EXPECT_NE(folder.Run({"options"}).out.find("romfile     " + folder.File("card/menu.gba") + "\n"),
              std::string::npos);
}

// Cache files are told by their place and name, so both an existing one and one that a later scan
// could make are refused. Neither may be changed or created by the attempt.
TEST(CliSet, AScanCacheFileIsRefusedAsTheOutputAsTheBuildRefusesIt) {
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    folder.Write("Game.nes", InesImage(64, 1));
    // Setting the ROM path writes a full INI file, which the checks below need as the state to
    // compare with.
    ASSERT_EQ(folder.Run({"set", "rompath", folder.Home()}).status, 0);
    const std::string cacheDir = folder.cacheHome.Dir() + "tarvelin/";
    // If the command before has already made this directory, the call does nothing; the test does
    // not depend on whether it has.
    std::filesystem::create_directory(cacheDir);
    const std::string cacheFile = cacheDir + "roms-fedcba9876543210.scan", cacheBytes = "a cache file";
    WriteText(cacheFile, cacheBytes);
    const std::string ini = folder.Text("tarvelw.ini");
    // A cache file there, and one that is not there yet.
    for (const std::string& path : {cacheFile, cacheDir + "games-0123456789abcdef.scan"}) {
        SCOPED_TRACE(path);
        const RunResult set = folder.Run({"set", "romfile", path});
        EXPECT_EQ(set.status, 1);
        EXPECT_EQ(set.err, OutputIsInputLines("Warning!"));
        EXPECT_EQ(set.out, "romfile     " + folder.File("KestrixMenu.gba") + "\n");
        EXPECT_EQ(folder.Text("tarvelw.ini"), ini);
        // So with --no-cache too: the folder is the user's cache all the same.
        EXPECT_EQ(folder.Run({"--no-cache", "set", "romfile", path}).status, 1);
        EXPECT_EQ(folder.Text("tarvelw.ini"), ini);
    }
    EXPECT_EQ(ReadText(cacheFile), cacheBytes);
    EXPECT_FALSE(std::filesystem::exists(cacheDir + "games-0123456789abcdef.scan"));
}

// A menu ROM written into tarvelw.undo would replace its list of steps or a kept copy, and the history
// would be lost: no path there is an output, of set, of a build or of a split build.
TEST(CliSet, AFileOfTheUndoHistoryIsRefusedAsTheOutput) {
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    folder.Write("Game.nes", InesImage(64, 1));
    ASSERT_EQ(folder.Run({"set", "rompath", folder.Home()}).status, 0);
    ASSERT_EQ(folder.Run({"rename", "1", "Mine"}).status, 0);
    // The second rename gives the history two steps and the kept copy 2.old, which the test then
    // uses as an output path. The next check stops the test if that file is not there, since the
    // cases would then mean less than they say.
    ASSERT_EQ(folder.Run({"rename", "1", "Ours"}).status, 0);
    const std::string history = folder.File("tarvelw.undo");
    ASSERT_TRUE(std::filesystem::exists(history + "/2.old"));
    // Both are read before any attempt and compared after all of them, so damage done by any one
    // path is found at the end.
    const std::string steps = folder.Text("tarvelw.undo/steps"), kept = folder.Text("tarvelw.undo/2.old");
    const std::string ini = folder.Text("tarvelw.ini");
    // Four kinds of path are tried: the list of steps, a kept copy, a name in the folder that does
    // not exist, and the folder itself.
    for (const std::string& path : {history + "/steps", history + "/2.old", history + "/menu.gba", history}) {
        SCOPED_TRACE(path);
        const RunResult set = folder.Run({"set", "romfile", path});
        EXPECT_EQ(set.status, 1);
        EXPECT_EQ(set.err, OutputIsInputLines("Warning!"));
        EXPECT_EQ(folder.Text("tarvelw.ini"), ini);

        // Set by hand in the file, the builds refuse it too (the parts of the folder's own name would
        // lie beside it).
        folder.WriteText("tarvelw.ini", IniText(folder.Home(), {{"romfile", path}}));
        std::vector<std::vector<std::string>> builds = {{"build"}};
        if (path != history) builds.push_back({"build", "--split"});
        for (const std::vector<std::string>& build : builds) {
            const RunResult built = folder.Run(build);
            EXPECT_EQ(built.status, 1) << build.size();
            EXPECT_EQ(built.err, OutputIsInputLines("Error!"));
        }
        // The INI file goes back to its former text, as the next path's check compares with it and
        // would otherwise find the romfile written by hand.
        folder.WriteText("tarvelw.ini", ini);
    }
    EXPECT_EQ(folder.Text("tarvelw.undo/steps"), steps);
    EXPECT_EQ(folder.Text("tarvelw.undo/2.old"), kept);
    EXPECT_FALSE(std::filesystem::exists(history + "/menu.gba"));
    // A split build numbers its parts, so menu.gba would have left menu-1.gba and not a file of
    // its own name.
    EXPECT_FALSE(std::filesystem::exists(history + "/menu-1.gba"));
    // The files are the same byte for byte, and the history can still be used: the undo reads its
    // steps and succeeds.
    EXPECT_EQ(folder.Run({"undo"}).status, 0);
}

TEST(CliBuild, AnOutputThatIsOneOfTheRomsIsRefused) {
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    const Bytes game = InesImage(64, 1);
    folder.Write("Game.nes", game);
    // The ROM path has its start-up value, the program directory, so Game.nes is both a ROM of the
    // list and the file to write.
    folder.WriteText("tarvelw.ini", IniText(folder.Home(), {{"romfile", folder.File("Game.nes")}}));
    const RunResult build = folder.Run({"build"});
    EXPECT_EQ(build.status, 1);
    EXPECT_EQ(build.err, OutputIsInputLines("Error!"));
    // A build that opened its output before comparing it with the ROMs would already have emptied
    // the game; the bytes show that the check comes first.
    EXPECT_EQ(ReadBytes(folder.File("Game.nes")), game);
}

// A name that a scan would take for a ROM is refused anywhere it leads into the ROM folder,
// whether the file exists or not. A menu ROM stored under such a name would be listed as a game by
// the next scan.
TEST(CliSet, AnOutputAmongTheRomsOfTheFolderIsRefused) {
    struct Case {
        const char* name;
        std::string romfile;  // in the ROM folder "roms"
        bool refused;
    };
    // The path is resolved before it is compared: "../roms/new.nes" comes back to the ROM folder
    // and is refused, while "../Game.nes" lies beside it and is taken. Extensions count in any
    // letter case, and .gba is not among those of the ROMs.
    const Case cases[] = {
        {"a ROM of the folder", "Game.nes", true},
        {"a file the next scan would take", "menu.zip", true},
        {"in any letter case", "MENU.7Z", true},
        {"through a path that comes back to the folder", "../roms/new.nes", true},
        {"a menu ROM in the ROM folder is no ROM", "menu.gba", false},
        {"a ROM name in another folder", "../Game.nes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.WriteText("kestrix.gba", "KTRX");
        folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
        std::filesystem::create_directory(folder.File("roms"));
        const Bytes game = InesImage(64, 1);
        folder.Write("roms/Game.nes", game);
        folder.WriteText("tarvelw.ini", IniText(folder.Home(), {{"rompath", folder.File("roms") + "/"}}));
        const std::string before = folder.Text("tarvelw.ini");
        const RunResult set = folder.Run({"set", "romfile", folder.File("roms") + "/" + c.romfile});
        EXPECT_EQ(set.status, c.refused ? 1 : 0) << set.err;
        if (c.refused) {
            EXPECT_EQ(set.err, OutputIsInputLines("Warning!"));
            EXPECT_EQ(folder.Text("tarvelw.ini"), before);
        } else {
            EXPECT_EQ(set.err, "");
        }
        EXPECT_EQ(ReadBytes(folder.File("roms/Game.nes")), game);
    }
}

TEST(CliSet, AMissingRomFolderIsKeptWithAWarning) {
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    struct Case {
        std::string path, err;
    };
    // The messages show the path with the separator that was added, even for a path that names a
    // file. A file in the folder's place gets other words than a missing folder; the program
    // directory itself gives no warning.
    const Case cases[] = {
        {folder.File("card"), "tarvelin: set: warning: " + folder.File("card") +
                                  "/ is not there; it is kept (a card may be out), but list and build fail until it is "
                                  "a folder of ROMs\n"},
        {folder.File("kestrix.gba"), "tarvelin: set: warning: " + folder.File("kestrix.gba") +
                                         "/ is not a directory; it is kept (a card may be out), but list and build "
                                         "fail until it is a folder of ROMs\n"},
        {folder.Home(), ""},
    };
    // The cases share one folder, since each of them replaces the ROM path that the one before has
    // stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const RunResult set = folder.Run({"set", "rompath", c.path});
        EXPECT_EQ(set.status, 0);
        EXPECT_EQ(set.err, c.err);
        // The path is searched for without the separator that may follow it in the file, so one
        // check fits paths given with and without it.
        EXPECT_NE(
            folder.Text("tarvelw.ini").find("rompath=" + std::filesystem::path(c.path).lexically_normal().string()),
            std::string::npos);
    }
}

// A file that exists is not enough for the splash: its length must be that of one screen, 240 x
// 160 x 2 = 76800 bytes. With 500 bytes the option stays off and the warning names both lengths.
TEST(CliSet, ASplashFileOfTheWrongLengthIsRefused) {
    CliFolder folder;
    folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
    folder.WriteText("kestrix.gba", "KTRX");
    folder.Write("splash.raw", Bytes(500, 1));
    const RunResult result = folder.Run({"set", "usesplash", "on"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Warning! Splash File Left Out: It Is 500 Bytes Long, Not 76800\n  " +
                              folder.File("splash.raw") +
                              " is not one 240 x 160 screen; make one with: tarvelin splash import IMAGE\n");
    EXPECT_EQ(result.out, "usesplash   off  Use Splash Screen\n");
    EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), {}));
}

TEST(CliSet, AnIniFileThatIsNotUnderstoodIsNeverWrittenOver) {
    CliFolder folder;
    // The text is "number=1", a carriage return and a line feed in UTF-16, ten characters of two
    // bytes. The length 20 has to be given, since the string would otherwise end at its first zero
    // byte. The zero before the 1 is written with three octal digits, so that the 1 is not read as
    // part of the escape.
    const std::string utf16("n\0u\0m\0b\0e\0r\0=\0001\0\r\0\n\0", 20);
    folder.WriteText("tarvelw.ini", utf16);
    const RunResult result = folder.Run({"set", "number", "on"});
    EXPECT_EQ(result.status, 1);
    // The message is searched for and not compared whole, as the folder has no emulator image and
    // other warnings may stand beside it.
    EXPECT_NE(result.err.find("Error! Unable To Save INI File\n  could not write " + folder.File("tarvelw.ini") +
                              "; check that the folder can be written\n"),
              std::string::npos)
        << result.err;
    // The old bytes are all there: a file that cannot be read as settings would lose its contents
    // if start-up values were saved over it.
    EXPECT_EQ(folder.Text("tarvelw.ini"), utf16);
}

TEST(CliSaves, AFailedSaveSaysWhereAndWhetherTheDiskIsFull) {
    // A program file that is a link to /dev/full is written in place, and every write there fails
    // as on a full disk (ENOSPC); one that is a directory cannot be written at all. The menu order
    // is saved through the undo history, as tarvelw.cdb is (which, as a device, would not be
    // understood and so never written).
    struct Case {
        const char* file;
        bool full;  // else a directory
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"tarvelw.ini", true, {"set", "number", "on"}, "Error! Unable To Save INI File"},
        {"tarvelw.ord", true, {"move", "Beta.nes", "1"}, "Error! Unable To Save The Menu Order"},
        {"tarvelw.ord", false, {"move", "Beta.nes", "1"}, "Error! Unable To Save The Menu Order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.full ? " on a full disk" : " that is a directory"));
        // Not every system has /dev/full, so those cases are passed over where it is missing, and
        // the directory case still runs.
        if (c.full && !std::filesystem::exists("/dev/full")) continue;
        CliFolder folder;
        folder.WriteText("kestrix.gba", "KTRX");
        folder.Write("Alpha.nes", InesImage(64, 1));
        // Beta is second in the list, so moving it to 1 is a real change of the order, which has
        // to be saved. With a single ROM there would be nothing to write.
        folder.Write("Beta.nes", InesImage(64, 2));
        if (c.full)
            std::filesystem::create_symlink("/dev/full", folder.File(c.file));
        else
            std::filesystem::create_directory(folder.File(c.file));
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 1);
        // A full disk is told apart from other failures, because the way out differs: making room,
        // or looking at the folder's permissions.
        const std::string why = c.full ? ": the disk is full; make room there, then try again\n"
                                       : "; check that the folder can be written\n";
        // The message must name the program's own file, even where that is a link and the write
        // failed at its target.
        EXPECT_NE(result.err.find(std::string(c.message) + "\n  could not write " + folder.File(c.file) + why),
                  std::string::npos)
            << result.err;
    }
}

TEST(CliSet, TheSettingsBesideTheIniFileGoIntoTheirOwnFile) {
    CliFolder folder;
    folder.WriteText("tarvelw.cfg", "# mine\nlater=1\n");
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // The commands run in one folder and add up: subfolders is switched on and later off again, so
    // only its last value is in the file at the end. A name is padded to 12 columns; nointrotitles
    // has 13 letters and is followed by a single blank.
    const Case cases[] = {
        {{"set", "subfolders", "on"}, "subfolders  on   Scan Subfolders\n"},
        {{"set", "nointrotitles", "YES"}, "nointrotitles on   No-Intro Titles\n"},
        {{"set", "subfolders", "0"}, "subfolders  off  Scan Subfolders\n"},
        {{"set", "scancache", "off"}, "scancache   off  Scan Cache\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
    // The comment and the unknown setting stay at the top with their own line ends, and the
    // program's settings follow with CR LF. The ones that no command named are written with their
    // start-up values.
    EXPECT_EQ(folder.Text("tarvelw.cfg"),
              "# mine\nlater=1\ncartsize=32M\r\nsubfolders=0\r\nnointrotitles=1\r\nsoftpatch=1\r\nautopal=0\r\n"
              "tryemulator=\r\nscancache=0\r\n");
    EXPECT_FALSE(folder.Exists("tarvelw.ini"));
    EXPECT_NE(
        folder.Run({"options"}).out.find("\nsubfolders  off  Scan Subfolders\nnointrotitles on   No-Intro Titles\n"),
        std::string::npos);

    const RunResult wrong = RunChangingNothing(folder, {"set", "subfolders", "maybe"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "tarvelin: set: subfolders is on or off, not \"maybe\"\n");

    // A file that is not one of ours stays as it is.
    folder.WriteText("tarvelw.cfg", "some notes\r\n");
    const RunResult refused = RunChangingNothing(folder, {"set", "subfolders", "on"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Error! Unable To Save CFG File\n  could not write " + folder.File("tarvelw.cfg")),
              std::string::npos)
        << refused.err;
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

TEST(CliMappers, ReplacesTheMapperLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        // The "-" is needed because an empty string already has a meaning here: a file whose list
        // is empty, "mappers=" with nothing after it.
        std::string line;  // after "mappers=" in the file; "-" when no file is written
        std::string out;
    };
    // Blanks, commas, bars and separate arguments all part the numbers, and the file gets them in
    // one form, with a bar after each. The limit is on the count and not on the length: 256
    // numbers of three digits fill 1024 characters and are taken, while 257 numbers of one digit
    // need only 514 and are refused.
    const std::vector<Case> cases = {
        {"a list as the INI file writes it", {"mappers", "0|1|2|4|"}, 0, "0|1|2|4|", "mappers     0|1|2|4\n"},
        {"blanks, commas and several arguments",
         {"mappers", "0 1", "2,4", "7"},
         0,
         "0|1|2|4|7|",
         "mappers     0|1|2|4|7\n"},
        {"order and repeats kept", {"mappers", "232|0|0"}, 0, "232|0|0|", "mappers     232|0|0\n"},
        {"an empty list", {"mappers", "--none"}, 0, "", "mappers     (none)\n"},
        {"the built-in list",
         {"mappers", "--default"},
         0,
         kDefaultMappers,
         "mappers     " + kDefaultMappers.substr(0, kDefaultMappers.size() - 1) + "\n"},
        {"shown, not written",
         {"mappers"},
         0,
         "-",
         "mappers     " + kDefaultMappers.substr(0, kDefaultMappers.size() - 1) + "\n"},
        {"an empty item", {"mappers", "0||1"}, 2, "-", ""},
        {"a number of four digits", {"mappers", "1000"}, 2, "-", ""},
        {"a sign", {"mappers", "-1"}, 2, "-", ""},
        {"no number at all", {"mappers", "|"}, 2, "-", ""},
        // The reader keeps 256 numbers of a line of any length: 256 numbers of three digits fit, 257 do not.
        {"as many numbers as the reader keeps",
         {"mappers", Repeated("232|", 256)},
         0,
         Repeated("232|", 256),
         "mappers     " + Repeated("232|", 255) + "232\n"},
        {"more numbers than the reader keeps", {"mappers", Repeated("7|", 257)}, 2, "-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        // With the main database there, both look-ups keep their start-up value 1, so the mapper
        // line is the one difference in the file written.
        folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, c.out);
        if (c.line == "-") {
            // Neither a refused list nor a mere look at the current one may create the INI file.
            EXPECT_FALSE(folder.Exists("tarvelw.ini"));
        } else {
            EXPECT_EQ(folder.Text("tarvelw.ini"), IniText(folder.Home(), {{"mappers", c.line}}));
        }
    }
}

TEST(CliMappers, AMapperLeftOutMakesItsRomsIncompatible) {
    CliFolder folder;
    // The third argument is the header byte whose upper four bits give the mapper: 0x00 is mapper
    // 0 and 0x40 is mapper 4.
    folder.Write("a.nes", InesImage(16400, 1, 0x00));
    folder.Write("b.nes", InesImage(16400, 2, 0x40));  // mapper 4
    ASSERT_EQ(folder.Run({"mappers", "0"}).status, 0);
    // An incompatible ROM is marked and still counts in both totals, unlike an excluded one: two
    // ROMs of 16 KB are 2 x 0.125 = 0.25 mbit.
    EXPECT_EQ(folder.Run({"list"}).out, "a.nes\n[inc] b.nes\nTotal Roms: 2\nTotal Size: 0.25 mbit\n");
}

TEST(CliOptions, ShowsEveryOptionPathAndTheMappers) {
    CliFolder folder;
    // The file names a few settings and leaves the rest to their start-up values. The ROM path
    // lacks its separator, which the output shows added; the splash file does not exist, which
    // does not matter while the splash is off.
    folder.WriteText("tarvelw.ini", "number=1\r\nusembyte=1\r\nrompath=/roms\r\nsplashfile=/s.raw\r\nmappers=0|1|\r\n");
    const RunResult result = folder.Run({"options"});
    EXPECT_EQ(result.status, 0);
    // The settings after the mappers come from tarvelw.cfg, which this folder has not been given,
    // so they show their start-up values. An empty tryemulator appears as "(auto)".
    EXPECT_EQ(result.out,
              "number      on   Number Roms\n"
              "showsmall   off  Mark Small Roms\n"
              "lookupname  off  Look Up Database Name\n"  // no main database
              "cleanlist   on   Clean Rom Names\n"
              "usevars     off  Look Up Variables\n"
              "padsize     off  Pad Rom Size\n"
              "usesplash   off  Use Splash Screen\n"
              "usembyte    on   Show Sizes In Mbyte\n"
              "expert      off  Use Expert Mode\n"
              "showsize    off  Show File Size In Rom List\n"
              "rompath     /roms/\n"
              "kestrix     " +
                  folder.Home() +
                  "kestrix.gba\n"
                  "romfile     " +
                  folder.Home() +
                  "KestrixMenu.gba\n"
                  "varsfile    " +
                  folder.Home() +
                  "tarvelw.mdb\n"
                  "splashfile  /s.raw\n"
                  "mappers     0|1\n"
                  "cartsize    32M  Cartridge Size\n"
                  "subfolders  off  Scan Subfolders\n"
                  "nointrotitles off  No-Intro Titles\n"
                  "softpatch   on   Apply Patches\n"
                  "autopal     off  PAL From Header\n"
                  "tryemulator (auto) Try Emulator\n"
                  "scancache   on   Scan Cache\n");
}

// A path or a command kept as it was given shows its control characters as \xHH, as file names do, so
// that it can neither drive the terminal nor split the line; the files keep their bytes.
TEST(CliOptions, PathsAndCommandsShowTheirControlCharactersEscaped) {
    CliFolder folder;
    // Here an escape sequence that would set a terminal's title is put in the ROM path, and in the
    // splash path the character U+009B, a control character that takes two bytes in UTF-8. Each of
    // those bytes is shown by itself, as \xC2\x9B.
    folder.WriteText("tarvelw.ini", "rompath=/roms\x1B]0;t\x07/\r\nsplashfile=/s\xC2\x9B.raw\r\n");
    const RunResult options = folder.Run({"options"});
    EXPECT_EQ(options.status, 0);
    EXPECT_NE(options.out.find("\nrompath     /roms\\x1B]0;t\\x07/\n"), std::string::npos) << options.out;
    EXPECT_NE(options.out.find("\nsplashfile  /s\\xC2\\x9B.raw\n"), std::string::npos) << options.out;

    const RunResult kestrix = folder.Run({"set", "kestrix", folder.File("k\x1B[2J.gba")});
    EXPECT_EQ(kestrix.out, "kestrix     " + folder.File("k\\x1B[2J.gba") + "\n");
    // Only the display is escaped: the file holds the raw escape byte, without which the stored
    // path would name another file.
    EXPECT_NE(folder.Text("tarvelw.ini").find("\r\nkestrix=" + folder.File("k\x1B[2J.gba") + "\r\n"),
              std::string::npos);
    // The sequence after "emu" clears a terminal's screen if it is printed raw. The %f is stored
    // and shown as it was typed, and the setting goes into tarvelw.cfg, not into the INI file.
    const RunResult emulator = folder.Run({"set", "tryemulator", "emu\x1B[2J %f"});
    EXPECT_EQ(emulator.status, 0);
    EXPECT_EQ(emulator.out, "tryemulator emu\\x1B[2J %f Try Emulator\n");
    EXPECT_NE(folder.Text("tarvelw.cfg").find("\r\ntryemulator=emu\x1B[2J %f\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin::testing
