// The command line as a whole: exit statuses, the form of messages on standard error, output that
// cannot be written, help and version (the window's too), and where --home (or its absence) puts the
// program directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "cli/CliRun.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

namespace tarvelin::testing {
namespace {

namespace fs = std::filesystem;

// One run of the program in a folder of its own. When errStart is empty, err is compared in full,
// so a row with both empty demands that standard error stays silent.
struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    bool withKestrix;  // a kestrix.gba in the program directory
    int status;
    // "{home}" is replaced here only; errStart is compared as it stands.
    std::string err;       // standard error exactly, "{home}" for the program directory, unless errStart is set
    std::string errStart;  // the start of standard error
};

// The program directory is a temporary folder whose name is known only when the test runs, so the
// table cannot spell it. With home "/tmp/x/", "{home}kestrix.gba" becomes "/tmp/x/kestrix.gba";
// home brings its own trailing separator.
std::string WithHome(std::string text, const std::string& home) {
    // The search goes on behind the text just put in, so a home that itself held "{home}" could
    // not make the loop endless. The 6 below is the length of "{home}".
    for (auto at = text.find("{home}"); at != std::string::npos; at = text.find("{home}", at + home.size()))
        text.replace(at, 6, home);
    return text;
}

// The rows fix three statuses: 2 for a command line that is wrong in itself, 1 for a proper
// command that could not do its job, and 0 for success, also when warnings were printed.
TEST(CliStatus, ExitStatusAndMessages) {
    // The spelling rows mark the edge of the suggestions: one slip or one swap in a short name
    // brings a proposal ("lsit" gives list), while a swap together with a missing letter ("lsi")
    // brings none.
    const std::vector<StatusCase> cases = {
        // No command: the help, on standard error.
        {"no command", {}, false, 2, "", "Tarvelin builds a GBA menu ROM"},
        {"unknown command", {"frobnicate"}, false, 2, "tarvelin: unknown command 'frobnicate'\n", ""},
        {"a mistyped command", {"lst"}, false, 2, "tarvelin: unknown command 'lst' (did you mean 'list'?)\n", ""},
        {"two letters swapped", {"biuld"}, false, 2, "tarvelin: unknown command 'biuld' (did you mean 'build'?)\n", ""},
        {"two letters swapped in a short name",
         {"lsit"},
         false,
         2,
         "tarvelin: unknown command 'lsit' (did you mean 'list'?)\n",
         ""},
        {"a swap and a slip are too many for a short name", {"lsi"}, false, 2, "tarvelin: unknown command 'lsi'\n", ""},
        {"a mistyped global option before the command, its value taken for a command",
         {"--hom", "gba", "list"},
         false,
         2,
         "tarvelin: unknown option '--hom' (did you mean '--home'?)\n",
         ""},
        {"a mistyped option of a command, swapped",
         {"list", "--josn"},
         false,
         2,
         "tarvelin: list: unknown option '--josn' (did you mean '--json'?)\n",
         ""},
        {"a mistyped command under splash",
         {"splash", "imprt", "x.png"},
         false,
         2,
         "tarvelin: splash: unknown command 'imprt' (did you mean 'import'?)\n",
         ""},
        {"splash without its command", {"splash"}, false, 2, "", "Make the splash screen from a picture"},
        {"help for no command", {"help", "nosuch"}, false, 2, "tarvelin: unknown command 'nosuch'\n", ""},
        {"letters left out of a short name",
         {"cache", "clr"},
         false,
         2,
         "tarvelin: cache: unknown command 'clr' (did you mean 'clear'?)\n",
         ""},
        {"a mistyped option",
         {"list", "--jsn"},
         false,
         2,
         "tarvelin: list: unknown option '--jsn' (did you mean '--json'?)\n",
         ""},
        {"an unknown option", {"list", "--frobnicate"}, false, 2, "tarvelin: list: unknown option '--frobnicate'\n", ""},
        {"an argument too many", {"list", "extra"}, false, 2, "tarvelin: list: unexpected argument 'extra'\n", ""},
        {"a missing argument", {"rename"}, false, 2, "tarvelin: rename: SELECTOR is required\n", ""},
        {"a value not among the choices",
         {"splash", "import", "x.png", "--scale", "bad"},
         false,
         2,
         "tarvelin: splash import: --scale: bad not in {fit,fill,stretch}\n",
         ""},
        {"a missing option value", {"list", "--home"}, false, 2, "tarvelin: list: --home: 1 required DIR missing\n", ""},
        {"list of an empty folder", {"list"}, false, 0, "", ""},
        {"a setting without the emulator image: the dialog's warning",
         {"set", "rompath", "no-such-dir"},
         false,
         0,
         "Warning! Unable To Find Kestrix Rom\n"
         "  looked for {home}kestrix.gba; a build needs it; set another with: tarvelin set kestrix PATH\n"
         "tarvelin: set: warning: {home}no-such-dir/ is not there; it is kept (a card may be out), but list and "
         "build fail until it is a folder of ROMs\n",
         ""},
        {"build without the emulator image",
         {"build", "--force"},
         false,
         1,
         "Error! Kestrix Rom Not Found\n  looked for {home}kestrix.gba; set another with: tarvelin set kestrix PATH\n",
         ""},
        {"build with it",
         {"build", "--force"},
         true,
         0,
         "Rom Built Done!\n  the menu ROM is {home}KestrixMenu.gba (4 bytes)\n",
         ""},
        // An empty or unmounted ROM folder would give the bare emulator image.
        {"build without a single ROM", {"build"}, true, 1, "", "tarvelin: build: there is no ROM to put into"},
        {"verbose captions in job order",
         {"--verbose", "list"},
         false,
         0,
         "Tarvelin v1.2a - Loading Settings\nTarvelin v1.2a - Loading Path\n",
         ""},
        {"an option value that is not on or off",
         {"set", "number", "maybe"},
         false,
         2,
         "",
         "tarvelin: set: number is on or off, not \"maybe\""},
        {"an unknown setting", {"set", "numbers", "on"}, false, 2, "", "tarvelin: set: there is no setting"},
        {"an unknown flag", {"flags", "1", "+bogus"}, false, 2, "", "tarvelin: flags: \"+bogus\" is not a change"},
        {"flags without a change", {"flags", "1"}, false, 2, "", "tarvelin: flags: give a ROM"},
        {"a follow value with a sign", {"follow", "1", "-3"}, false, 2, "", "tarvelin: follow: \"-3\""},
        {"a line number past the list",
         {"rename", "9", "X"},
         false,
         1,
         "tarvelin: rename: there is no line 9 in the list (it has 0 lines)\n",
         ""},
        {"a CRC key that no ROM has",
         {"rom", "DEADBEEF"},
         false,
         1,
         "tarvelin: rom: no ROM has the CRC key \"DEADBEEF\"\n",
         ""},
        {"--menu with --json", {"list", "--menu", "--json"}, false, 2, "", "tarvelin: list: --menu excludes --json\n"},
        {"a mapper number past 270",
         {"mappers", "0|271"},
         false,
         2,
         "",
         "tarvelin: mappers: \"271\" is not a mapper number"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row, so that a setting saved by one row, such as rompath, cannot
        // change the next.
        CliFolder folder;
        // Four bytes are enough for an emulator image here. With --force and no ROM the build
        // writes the image alone, which is why its row reports 4 bytes.
        if (c.withKestrix) folder.WriteText("kestrix.gba", "KTRX");
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, c.status);
        if (c.errStart.empty()) {
            EXPECT_EQ(result.err, WithHome(c.err, folder.Home()));
        } else {
            // substr from 0 is valid even when the output is shorter than errStart; the comparison
            // then fails and the full text is shown.
            EXPECT_EQ(result.err.substr(0, c.errStart.size()), c.errStart) << result.err;
        }
    }
}

// An empty --home is what a shell passes for an unset variable. Taking it for the default
// directory would change settings that the user did not mean, so it is refused like a wrong path.
TEST(CliStatus, AHomeThatIsEmptyOrMissingIsRefusedAndNothingIsMade) {
    CliFolder folder;
    // This file serves as the third case, a --home that exists but is no directory.
    folder.WriteText("kestrix.gba", "KTRX");
    struct Case {
        const char* name;
        // Without the command's name the same text serves both commands of the inner loop.
        std::string home, err;  // err after "tarvelin: COMMAND: "
    };
    const Case cases[] = {
        {"an unset variable", "", "--home is empty; give the program directory, or leave --home out\n"},
        {"a folder that is not there", folder.File("missing"),
         "--home " + folder.File("missing") + " is not a directory; create it first (mkdir -p " +
             folder.File("missing") + ") or name another\n"},
        {"a file", folder.File("kestrix.gba"), "--home " + folder.File("kestrix.gba") + " is not a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One command that reads and one that saves: the refusal comes before either does its
        // work, with the same words.
        for (const char* command : {"list", "set"}) {
            std::vector<std::string> args = {"--home", c.home, command};
            // set needs a name and a value; without them the run would fail for a reason of its
            // own.
            if (std::string(command) == "set") args.insert(args.end(), {"number", "on"});
            // The program is started directly, because CliFolder::Run would put its own --home in
            // front.
            const RunResult result = RunProgram(TARVELIN_EXECUTABLE, args, folder.dir.Path());
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, "tarvelin: " + std::string(command) + ": " + c.err);
        }
    }
    // A mistyped path must not turn into a new folder with fresh settings in it.
    EXPECT_FALSE(folder.Exists("missing"));
    EXPECT_FALSE(folder.Exists("tarvelw.ini"));
    // Nor did the program's own directory or the user's configuration get a file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(TARVELIN_EXECUTABLE).parent_path() / "tarvelw.ini"));
}

TEST(CliStatus, UnreadableRomPathFailsListAndBuildWithTheScanMessage) {
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    // The path is written without a trailing separator, and the expected message shows it with
    // one, as the program completes a ROM folder.
    folder.WriteText("tarvelw.ini", "rompath=" + folder.File("missing") + "\r\n");
    // Both commands scan the ROM folder first and fail with the same message, which does not carry
    // the command's name.
    for (const char* command : {"list", "build"}) {
        SCOPED_TRACE(command);
        const RunResult result = folder.Run({command});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // The message's line break becomes a blank.
        EXPECT_EQ(result.err, "Error! Unable To Read Files In Path\n  could not list " + folder.File("missing") +
                                  "/; set the ROM folder with: tarvelin set rompath DIR\n");
    }
    // The emulator image was there, so only the failed scan kept the build from writing its
    // output.
    EXPECT_FALSE(folder.Exists("KestrixMenu.gba"));
}

// Here the bad folder comes from the settings file and shows when the output is opened, with
// status 1. The same mistake in -o is refused beforehand with status 2.
TEST(CliStatus, BuildToAnOutputThatCannotBeOpenedFails) {
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    folder.WriteText("tarvelw.ini", "romfile=" + folder.File("no-such-dir/menu.gba") + "\r\n");
    // Without --force the build would stop earlier, as the folder holds no ROM, and never come to
    // open the output.
    const RunResult result = folder.Run({"build", "--force"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error! Unable To Open Output File\n  could not create " +
                              folder.File("no-such-dir/menu.gba") +
                              "; check that its folder is there and can be written; or set another with: tarvelin "
                              "set romfile PATH\n");
}

// A path or a file name that an error names shows its controls, C0 and C1, as \xHH, as list shows
// names: an escape, an OSC or a CSI typed into a path cannot drive the terminal. An ordinary path
// prints as it was typed, and a message of several lines keeps them.
TEST(CliStatus, ErrorsShowTheControlsOfThePathsTheyName) {
    CliFolder folder;
    // The same image is stored under two names, so its CRC key fits two ROMs. The `rom` row uses
    // this to get an error that lists several file names.
    const Bytes rom = InesImage(16400, 1);
    folder.Write("Esc\x1b[2J.nes", rom);
    folder.Write("Plain.nes", rom);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;      // standard error exactly, unless errPart is set
        std::string errPart;  // a part of standard error
    };
    // The C1 control CSI is written as its UTF-8 bytes C2 9B, and both bytes are expected as \xHH.
    // The literals are broken after \x9b because a hex escape goes on as long as hex digits
    // follow, and the "2" of "2J" would be taken into it.
    const Case cases[] = {
        {"an escape and a CSI in a menu ROM's path",
         {"inspect",
          "Esc\x1b[31mRed\xc2\x9b"
          "2J.gba"},
         "tarvelin: inspect: Esc\\x1B[31mRed\\xC2\\x9B2J.gba: the file cannot be opened or read\n",
         ""},
        {"an OSC in an output folder",
         {"build", "-o", folder.File("gone\x1b]0;t\x07") + "/menu.gba"},
         "tarvelin: build: the folder " + folder.File("gone\\x1B]0;t\\x07") + " is not there: make it first\n",
         ""},
        {"an ordinary path",
         {"inspect", "Missing (U) [!].gba"},
         "tarvelin: inspect: Missing (U) [!].gba: the file cannot be opened or read\n",
         ""},
        {"a file name in a list of several lines", {"rom", KeyOf(rom)}, "", "\n  1  Esc\\x1B[2J.nes\n  2  Plain.nes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = folder.Run(c.args);
        // The rows fail with different statuses, so only failure as such is required; what matters
        // here is the text.
        EXPECT_NE(result.status, 0);
        // Neither ESC nor BEL may come through raw in any row, which also covers the part of a
        // message that errPart does not compare.
        EXPECT_EQ(result.err.find_first_of("\x1b\x07"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("\xc2\x9b"), std::string::npos) << result.err;
        if (c.errPart.empty()) {
            EXPECT_EQ(result.err, c.err);
        } else {
            EXPECT_NE(result.err.find(c.errPart), std::string::npos) << result.err;
        }
    }
}

// What the commands print for a person names its paths with their controls shown as \xHH too: a
// program directory, a cache folder and files whose names hold an OSC.
TEST(CliStatus, WhatTheCommandsPrintShowsTheControlsOfThePathsItNames) {
    // The commands below work on one folder and build on each other's files, so their order is
    // part of the test.
    CliFolder folder;
    const std::string osc = "o\x1b]0;t\x07";
    // home is the path as the file system has it, shown the same path as it must be printed. Every
    // expected text below is put together from shown.
    const std::string home = folder.File(osc) + "/", shown = folder.File("o\\x1B]0;t\\x07") + "/";
    std::filesystem::create_directory(folder.File(osc));
    WriteBytes(home + "kestrix.gba", InesImage(1024, 9));
    // 16400 bytes are a 16-byte header and 16384 bytes of data; the DAT entry below gives the size
    // without the header.
    WriteBytes(home + "Alpha.nes", InesImage(16400, 1));
    // 76800 bytes are 240 * 160 pixels of two bytes each, the size that the import row reports
    // again for the file it makes.
    WriteBytes(home + "s.raw", Bytes(76800, 0));
    WriteBytes(home + "set.dat",
               TextBytes("clrmamepro ( name \"Set\" header \"nes.xml\" )\n"
                         "game ( name \"Alpha\" rom ( name \"Alpha.nes\" size 16384 crc 0a1b2c3d ) )\n"));
    // env puts the scan cache inside the oddly named directory for this one process, so that the
    // cache messages have controls to show too. CliFolder::Run would use its own cache folder and
    // its own --home.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"XDG_CACHE_HOME=" + home + "cache", TARVELIN_EXECUTABLE, "--home", home});
        return RunProgram("/usr/bin/env", args, folder.dir.Path());
    };
    // These runs make what the rows need: the rename gives clear-custom something to clear in
    // tarvelw.cdb, the move does the same for tarvelw.ord, and the build makes the menu ROM for
    // verify.
    ASSERT_EQ(run({"rename", "1", "Mine"}).status, 0);
    ASSERT_EQ(run({"move", "1", "last"}).status, 0);
    ASSERT_EQ(run({"build", "-o", home + "m.gba"}).status, 0);
    std::filesystem::create_directories(home + "cache/tarvelin");
    // A cache file for `cache clear` to find; that row expects to remove exactly one.
    WriteBytes(home + "cache/tarvelin/roms-0123456789abcdef.scan", TextBytes("old"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    // Rows depend on earlier ones: import reads the s.png that render wrote, each dry run comes
    // before the real clearing and must leave it something to clear, and the last row needs the
    // cache already emptied. The 17472 bytes at verify are 1024 + 48 + 16400.
    const Case cases[] = {
        {"splash render",
         {"splash", "render", home + "s.raw", home + "s.png"},
         "Wrote " + shown + "s.png from " + shown + "s.raw\n"},
        {"splash import",
         {"splash", "import", home + "s.png", home + "t.raw"},
         "Wrote " + shown + "t.raw (76800 bytes) from " + shown + "s.png (240 x 160, pixel for pixel)\n"},
        {"import-dat",
         {"import-dat", home + "set.dat", "--into", home + "x.mdb"},
         "Created " + shown + "x.mdb with 1 ROM, kept 0, skipped 0.\n"},
        {"verify", {"verify", home + "m.gba"}, shown + "m.gba is sound: 1 ROM, 17472 bytes\n"},
        {"clear-custom --dry-run",
         {"clear-custom", "--dry-run"},
         "would clear " + shown + "tarvelw.cdb (1 ROM's own settings)\ndry run: nothing was saved\n"},
        {"clear-custom", {"clear-custom"}, "Cleared " + shown + "tarvelw.cdb\n"},
        {"order --reset --dry-run",
         {"order", "--reset", "--dry-run"},
         "would clear " + shown + "tarvelw.ord\ndry run: nothing was saved\n"},
        {"order --reset", {"order", "--reset"}, "Cleared " + shown + "tarvelw.ord\n"},
        {"cache clear", {"cache", "clear"}, "Removed 1 cache file from " + shown + "cache/tarvelin/\n"},
        {"cache clear, nothing left", {"cache", "clear"}, "The scan cache in " + shown + "cache/tarvelin/ was empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

// Runs the program in folder with its standard output on /dev/full, which refuses every write: a
// shell opens it and then runs the program in its own place.
RunResult RunWithFullStandardOutput(const CliFolder& folder, const std::vector<std::string>& args) {
    // With sh -c the first argument after the script becomes $0, here the program, and the rest
    // become "$@", quoted so that blanks in them survive. The redirection replaces the capture
    // file that RunProgram opened for standard output, so the result's out stays empty while
    // standard error is still collected.
    std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" >/dev/full", TARVELIN_EXECUTABLE, "--home",
                                          folder.Home()};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return RunProgram("/bin/sh", shellArgs, folder.dir.Path());
}

// A command whose output is lost must not report success, or a script that fills a file on a full
// disk would go on with half a list.
TEST(CliStatus, OutputThatCannotBeWrittenFailsTheCommand) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CliFolder folder;
    folder.WriteText("kestrix.gba", "KTRX");
    // Enough ROMs for the JSON list to be longer than the output buffer, so that it is written, and
    // fails, before the last flush.
    for (int k = 0; k < 24; ++k)
        folder.Write("Game " + std::to_string(k) + " (U).nes", InesImage(16400, static_cast<uint8_t>(k + 1)));
    // Checks the premise of the JSON case: if the list grew shorter than 16384 bytes, the test
    // would no longer reach a write before the last flush.
    ASSERT_GT(folder.Run({"list", "--json"}).out.size(), 16384u);

    // The commands' own printing, named by the command; CLI11's help and version, and `help`.
    const std::vector<std::pair<std::vector<std::string>, std::string>> commands = {
        {{"list"}, "list: "},       {{"list", "--json"}, "list: "},
        {{"options"}, "options: "}, {{"set", "number", "on"}, "set: "},
        {{"--help"}, ""},           {{"list", "--help"}, ""},
        {{"--version"}, ""},        {{"help", "list"}, ""},
    };
    // /dev/full answers each write with ENOSPC. The reason is taken from strerror here as well, so
    // the test does not depend on how the C library words it.
    const std::string message = std::string("unable to write to standard output: ") + std::strerror(ENOSPC) + "\n";
    for (const auto& [args, command] : commands) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult result = RunWithFullStandardOutput(folder, args);
        EXPECT_EQ(result.status, 1);
        // For help and version command is empty, and the message follows "tarvelin: " directly.
        EXPECT_EQ(result.err, "tarvelin: " + command + message);
    }
}

// Asks of each help that its examples begin with the command itself, right below the heading.
TEST(CliHelp, EveryCommandHasHelpWithExamples) {
    CliFolder folder;
    for (const char* command : {"list", "build", "options", "set", "mappers", "rom", "rename", "flags", "follow",
                                "exclude", "include", "reset", "clear-custom", "help"}) {
        SCOPED_TRACE(command);
        const RunResult result = folder.Run({command, "--help"});
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("Examples:\n  tarvelin " + std::string(command)), std::string::npos) << result.out;
    }
    const RunResult top = folder.Run({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("clear-custom"), std::string::npos);
    // Asking for help leaves no file at all in the program directory, neither settings nor a lock.
    EXPECT_EQ(Snapshot(folder.dir.Path()).size(), 0u);
}

// The two ways to ask are compared with each other and not with a fixed text, so a reworded help
// needs no change here.
TEST(CliHelp, TheHelpCommandShowsWhatHelpShows) {
    CliFolder folder;
    // The pairs go from the whole program down to a command under splash, since the help command
    // has to follow nested names too.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"help"}, {"--help"}},
        {{"help", "list"}, {"list", "--help"}},
        {{"help", "splash"}, {"splash", "--help"}},
        {{"help", "splash", "import"}, {"splash", "import", "--help"}},
    };
    for (const auto& [help, option] : cases) {
        SCOPED_TRACE(::testing::PrintToString(help));
        const RunResult shown = folder.Run(help);
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(shown.err, "");
        EXPECT_EQ(shown.out, folder.Run(option).out);
    }
}

TEST(CliHelp, LinesFitEightyColumnsAndUsagesReadPlainly) {
    CliFolder folder;
    struct Case {
        std::vector<std::string> args;
        std::string usage;
    };
    const std::vector<Case> cases = {
        {{"--help"}, "Usage: tarvelin [OPTIONS] COMMAND\n"},
        {{"list", "--help"}, "Usage: tarvelin list [OPTIONS]\n"},
        {{"set", "--help"}, "Usage: tarvelin set [OPTIONS] NAME VALUE\n"},
        {{"build", "--help"}, "Usage: tarvelin build [OPTIONS]\n"},
        {{"splash", "import", "--help"}, "Usage: tarvelin splash import [OPTIONS] IMAGE [OUT]\n"},
        {{"splash", "render", "--help"}, "Usage: tarvelin splash render [SPLASH] PNG\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find(c.usage), std::string::npos) << result.out;
        std::istringstream lines(result.out);
        // The width is counted in bytes, so a character outside ASCII would count for more than
        // its one column.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
    // A description too long for one line goes on under its column.
    EXPECT_NE(folder.Run({"--help"})
                  .out.find("  --home DIR              The program directory: its tarvelw.ini, databases and\n"
                            "                          default paths\n"),
              std::string::npos);
}

TEST(CliHelp, EveryHelpShowsWhatToTypeAndNoneOfTheParsersWords) {
    CliFolder folder;
    // The word list behind the shell completion gives the commands one a line, so a newly added
    // command is checked here without a change to the test.
    std::istringstream commands(folder.Run({"__complete", "--", ""}).out);
    // The help of the program and of the two commands under splash, which the list of top-level
    // commands does not yield.
    std::vector<std::vector<std::string>> helps = {
        {"--help"}, {"splash", "import", "--help"}, {"splash", "render", "--help"}};
    for (std::string command; std::getline(commands, command);) helps.push_back({command, "--help"});
    for (const std::vector<std::string>& args : helps) {
        SCOPED_TRACE(args.front());
        const std::string help = folder.Run(args).out;
        // Words and marks that the CLI11 parser puts into a help by default, such as "REQUIRED" or
        // "Excludes:". Finding one means that an option escaped the program's own wording.
        for (const char* artefact : {"REQUIRED", "Excludes:", "Needs:", "SIZE:", "TEXT:", " TEXT ", "=fit", " ...  "})
            EXPECT_EQ(help.find(artefact), std::string::npos) << artefact << " in\n" << help;
    }
    struct Case {
        std::vector<std::string> args;
        std::string line;  // a line of the help
    };
    const std::vector<Case> cases = {
        {{"list", "--help"}, "  --cart-size SIZE        The cartridge size, 1M to 32M"},
        {{"list", "--help"}, "  --json                  Print every ROM with all its values"},
        {{"inspect", "--help"}, "  --emulator FILE         The emulator image"},
        {{"splash", "import", "--help"}, "  --scale {fit,fill,stretch}\n"},
    };
    for (const Case& c : cases) EXPECT_NE(folder.Run(c.args).out.find(c.line), std::string::npos) << c.line;
    // The exclusions in words, at the end of the description.
    const std::string mappers = folder.Run({"mappers", "--help"}).out;
    // The break and the 26 blanks are part of the expected text: the note wraps and goes on under
    // the description's column.
    EXPECT_NE(mappers.find("(not with\n                          NUMBERS or --none)"), std::string::npos) << mappers;
    const std::string list = folder.Run({"list", "--help"}).out;
    EXPECT_NE(list.find("(not with --menu or --numbers)"), std::string::npos) << list;
}

// Needs no folder and no --home, as the version is answered without a program directory.
TEST(CliHelp, Version) {
    const RunResult result = RunProgram(TARVELIN_EXECUTABLE, {"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string("tarvelin ") + TARVELIN_VERSION + "\n");
}

#ifdef TARVELIN_GUI_EXECUTABLE
// The window's --version and --help are answered before Qt opens its platform, so they work where no
// display can be opened; the window itself would abort there.
TEST(CliHelp, WindowVersionAndHelpNeedNoDisplay) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;      // standard output exactly, unless outPart is set
        std::string outPart;  // a part of standard output
    };
    const std::string version = std::string("tarvelin-gui ") + TARVELIN_VERSION + "\n";
    // The second row names a folder "gba" that does not exist under the working directory. It
    // still succeeds, since --version is answered before the directory is looked at.
    const std::vector<Case> cases = {
        {"version", {"--version"}, version, ""},
        {"version after a program directory", {"--home", "gba", "--version"}, version, ""},
        {"help", {"--help"}, "", "--home DIR"},
    };
    TempDir base;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // env -u takes the variables out of the child's environment. QT_QPA_PLATFORM must go as
        // well: with "offscreen" inherited from a test run, Qt would start without a display and
        // the test would prove nothing.
        std::vector<std::string> args = {
            "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", TARVELIN_GUI_EXECUTABLE};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = RunProgram("/usr/bin/env", args, base.Path());
        EXPECT_EQ(result.status, 0) << result.err;
        // Silence on standard error also shows that Qt did not come to complain about a missing
        // display.
        EXPECT_EQ(result.err, "");
        if (c.outPart.empty()) {
            EXPECT_EQ(result.out, c.out);
        } else {
            EXPECT_NE(result.out.find(c.outPart), std::string::npos) << result.out;
        }
    }
    EXPECT_TRUE(fs::is_empty(base.Path()));  // no program directory was made
}

TEST(CliHelp, WindowRefusesAHomeThatIsEmptyOrMissing) {
    TempDir base;
    for (const std::string& home : {std::string(), base.File("missing")}) {
        // The offscreen platform lets Qt start on a machine without a display, so a failure here
        // comes from --home.
        const RunResult result = RunProgram(
            "/usr/bin/env", {"QT_QPA_PLATFORM=offscreen", TARVELIN_GUI_EXECUTABLE, "--home", home}, base.Path());
        EXPECT_EQ(result.status, 2) << home;
        // Only the start of the message is compared, as the two cases end differently; status 2
        // matches the command line's refusal.
        EXPECT_NE(result.err.find("tarvelin-gui: --home "), std::string::npos) << result.err;
    }
    // The missing folder was not made, nor anything else in the working directory.
    EXPECT_TRUE(fs::is_empty(base.Path()));
}

// As the command line's errors do, the window's show the controls of the path they name as \xHH.
TEST(CliHelp, WindowShowsTheControlsOfAHomeItRefuses) {
    TempDir base;
    const RunResult result = RunProgram(
        "/usr/bin/env", {"QT_QPA_PLATFORM=offscreen", TARVELIN_GUI_EXECUTABLE, "--home", base.File("gone\x1B]0;t\x07")},
        base.Path());
    EXPECT_EQ(result.status, 2);
    // The expected path holds the escaped form, "\x1B" spelt out in four characters, whereas the
    // argument above holds the real control byte.
    EXPECT_NE(result.err.find("tarvelin-gui: --home " + base.File("gone\\x1B]0;t\\x07") + " is not a directory"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find('\x1B'), std::string::npos) << result.err;
}
#endif

// The five paths of `tarvelin options` for a program directory.
std::string PathLines(const std::string& dir) {
    // An empty dir stands for an installed copy with no ROM folder yet: the names are printed with
    // their padding and nothing after it.
    if (dir.empty()) return "rompath     \nkestrix     \nromfile     \nvarsfile    \nsplashfile  \n";
    // Names are padded to 12 columns. The file names are joined straight to dir, so it has to end
    // with a separator; "/a/" gives "/a/kestrix.gba".
    return "rompath     " + dir + "\n" + "kestrix     " + dir + "kestrix.gba\n" + "romfile     " + dir +
           "KestrixMenu.gba\n" + "varsfile    " + dir + "tarvelw.mdb\n" + "splashfile  " + dir + "splash.raw\n";
}

TEST(CliHome, HomeNamesTheProgramDirectory) {
    TempDir base;
    struct Case {
        const char* name;
        std::string home;      // as given
        std::string expected;  // the program directory
    };
    // Whatever way the directory is given, it comes out absolute and with one trailing separator.
    const std::vector<Case> cases = {
        {"without a trailing separator", base.File("gba"), base.Dir() + "gba/"},
        {"with one", base.File("gba") + "/", base.Dir() + "gba/"},
        {"relative to the working directory", "new/home", base.Dir() + "new/home/"},
    };
    // The folders have to be there before the runs, because a --home that does not exist is
    // refused.
    fs::create_directories(base.File("gba"));
    fs::create_directories(base.File("new/home"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = RunProgram(TARVELIN_EXECUTABLE, {"--home", c.home, "options"}, base.Path());
        EXPECT_EQ(result.status, 0);
        const auto paths = result.out.find("rompath");
        ASSERT_NE(paths, std::string::npos);
        // Cuts the output from "rompath" up to "mappers", so the five path lines are compared as a
        // block and an extra line among them would fail.
        EXPECT_EQ(result.out.substr(paths, result.out.find("mappers") - paths), PathLines(c.expected));
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

TEST(CliHome, HomeSettingsFileAndDatabasesAreRead) {
    CliFolder folder;
    // The list of mappers ends with a bar in the file and is shown without it, as 0|4. The lines
    // end with CRLF, which must not find its way into the path of varsfile.
    folder.WriteText("tarvelw.ini", "number=1\r\nvarsfile=" + folder.File("other.mdb") + "\r\nmappers=0|4|\r\n");
    // A main database without entries is enough: the look-ups depend on the file being found, not
    // on what it holds.
    folder.WriteText("other.mdb", MainDatabaseText({}));
    const RunResult result = folder.Run({"options"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("number      on   Number Roms\n"), std::string::npos);
    // The main database at the varsfile just read was found, so the look-ups stay on.
    EXPECT_NE(result.out.find("lookupname  on   Look Up Database Name\n"), std::string::npos);
    EXPECT_NE(result.out.find("varsfile    " + folder.File("other.mdb") + "\n"), std::string::npos);
    EXPECT_NE(result.out.find("mappers     0|4\n"), std::string::npos);
}

TEST(CliHome, WithoutHomeTheExecutablesDirectoryIsUsed) {
    TempDir install;
    // A copy is run because the program looks beside its own executable, and the build's folder
    // must not get a settings file.
    const std::string copy = install.File("tarvelin");
    fs::copy_file(TARVELIN_EXECUTABLE, copy);
    fs::permissions(copy, fs::perms::owner_all);
    // This file beside the copy is what makes its folder the program directory; without it the
    // copy counts as installed and uses the configuration folder.
    WriteBytes(install.File("tarvelw.ini"), TextBytes("showsize=1\r\n"));
    // Working from another folder shows that the executable's place decides and not the current
    // directory.
    TempDir elsewhere;
    const RunResult result = RunProgram(copy, {"options"}, elsewhere.Path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("showsize    on"), std::string::npos);
    EXPECT_NE(result.out.find(PathLines(install.Dir())), std::string::npos) << result.out;
}

// Root writes wherever it likes: the runs are made as the unprivileged user "nobody", from a copy of
// the program in a folder that anyone may enter.
TEST(CliHome, AFolderThatCannotBeWrittenIsSaidSoWithTheWayOut) {
    TempDir top;
    fs::permissions(top.Path(), fs::perms::all);
    // portable will have settings beside the program, bin will not. Both folders are made
    // read-only, so the two ways of reaching the same unwritable directory can be compared.
    const std::string readOnly = top.File("portable"), bin = top.File("bin");
    fs::create_directory(readOnly);
    fs::create_directory(bin);
    const std::string portable = readOnly + "/tarvelin", installed = bin + "/tarvelin";
    // The copies are run by another user than the one who makes them, so reading and execution are
    // opened to everyone.
    for (const std::string& copy : {portable, installed}) {
        fs::copy_file(TARVELIN_EXECUTABLE, copy);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                  fs::perms::group_read | fs::perms::others_read);
    }
    WriteBytes(readOnly + "/tarvelw.ini", TextBytes("showsize=1\r\n"));
    WriteBytes(readOnly + "/kestrix.gba", TextBytes("KTRX"));
    ::chmod(readOnly.c_str(), 0555);
    ::chmod(bin.c_str(), 0555);
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::string command;
    };
    // The first row finds the read-only folder beside the program, the second is pointed to it by
    // --home. Both must end in the same message about the same directory.
    const Case cases[] = {
        {"a portable copy in a read-only folder", portable, {"set", "number", "on"}, "set"},
        {"a read-only --home", installed, {"--home", readOnly, "exclude", "--all"}, "exclude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving up privileges lasts for the rest of a process, so it happens in a child, which
        // hands back status and message as one string.
        const ChildResult child = RunInChild([&] {
            // A failure to change the user comes back as text that does not match the expected
            // report, so the row fails with its reason visible.
            if (!BecomeUnprivileged()) return std::string("cannot drop privileges");
            // The working directory is the root folder, which the unprivileged user can enter.
            const RunResult result = RunProgram(c.program, c.args, "/");
            return std::to_string(result.status) + "\n" + result.err;
        });
        EXPECT_EQ(child.report, "1\ntarvelin: " + c.command + ": the program directory " + readOnly +
                                    "/ cannot be written (Permission denied); keep the program's files in a "
                                    "folder that you can write with --home DIR\n");
    }
    // The refusal comes before a lock is left behind. The modes are put back after this, because a
    // user other than root cannot remove entries from a 0555 folder.
    EXPECT_FALSE(fs::exists(readOnly + "/tarvelw.lock"));
    ::chmod(readOnly.c_str(), 0755);
    ::chmod(bin.c_str(), 0755);
}

TEST(CliHome, ARelativeXdgConfigHomeIsIgnored) {
    TempDir install, home, elsewhere;
    const std::string copy = install.File("tarvelin");
    fs::copy_file(TARVELIN_EXECUTABLE, copy);
    fs::permissions(copy, fs::perms::owner_all);
    // Taken as it stands, "cfg" would be looked up from the working directory, and settings would
    // scatter over whatever folders the user happens to be in. The XDG rules ask for absolute
    // paths and for others to be ignored.
    ScopedEnv xdg("XDG_CONFIG_HOME", "cfg");
    // The directory to fall back on is .config under HOME, set here to a temporary folder so that
    // the real one is not touched.
    ScopedEnv homeVariable("HOME", home.Path().string());
    // "roms" is relative and does not exist. It is saved as an absolute path from the working
    // directory, since a later run may start elsewhere, and a missing folder does not make set
    // fail.
    const RunResult result = RunProgram(copy, {"set", "rompath", "roms"}, elsewhere.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fs::exists(elsewhere.File("cfg")));
    const std::string ini = ReadText(home.File(".config/tarvelin/tarvelw.ini"));
    EXPECT_NE(ini.find("rompath=" + elsewhere.File("roms") + "/\r\n"), std::string::npos) << ini;
    // An installed copy's emulator image lies beside its ROMs.
    EXPECT_NE(ini.find("kestrix=" + elsewhere.File("roms") + "/kestrix.gba\r\n"), std::string::npos) << ini;
}

TEST(CliHome, AnInstalledCopyKeepsItsFilesInTheConfigurationFolderMadeByTheFirstSave) {
    TempDir install, config, elsewhere;
    const std::string copy = install.File("tarvelin");
    fs::copy_file(TARVELIN_EXECUTABLE, copy);
    fs::permissions(copy, fs::perms::owner_all);
    // The copy's own directory can be written, as /usr/bin can by root: without tarvelw.ini it is not
    // the program directory.
    ScopedEnv xdg("XDG_CONFIG_HOME", config.Dir() + "nested");
    // The parent "nested" does not exist either, so the first save has to make more than one
    // level.
    const std::string dir = config.Dir() + "nested/tarvelin/";
    // Commands that only look, or are told to with --dry-run or --list. None of them may make the
    // folder.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"options"}, {"list"}, {"order"}, {"undo", "--list"}, {"exclude", "--all", "--dry-run"}}) {
        SCOPED_TRACE(args.front());
        const RunResult result = RunProgram(copy, args, elsewhere.Path());
        // The statuses are left aside, since list has no ROM folder yet and is refused. Snapshot
        // counts files only, hence the separate check for the folder itself.
        EXPECT_EQ(Snapshot(config.Path()).size(), 0u);
        EXPECT_FALSE(fs::exists(config.File("nested")));
        EXPECT_EQ(result.err.find("created"), std::string::npos) << result.err;
    }
    // No ROM folder yet, and so no path.
    EXPECT_NE(RunProgram(copy, {"options"}, elsewhere.Path()).out.find(PathLines("")), std::string::npos);

    const RunResult first = RunProgram(copy, {"set", "number", "on"}, elsewhere.Path());
    EXPECT_EQ(first.status, 0) << first.err;
    const std::string created = "tarvelin: created " + dir + " for the settings and your ROMs' own settings\n";
    // Only the start is compared: the notice comes first, and warnings about the still missing
    // files may follow.
    EXPECT_EQ(first.err.substr(0, created.size()), created);
    EXPECT_TRUE(fs::exists(dir + "tarvelw.ini"));
    const RunResult second = RunProgram(copy, {"set", "number", "off"}, elsewhere.Path());
    EXPECT_EQ(second.status, 0);
    // The notice belongs to the making of the folder, so the second save keeps quiet about it.
    EXPECT_EQ(second.err.find("created"), std::string::npos) << second.err;
    EXPECT_EQ(Snapshot(install.Path()).size(), 1u);  // the copy alone
}

// An installed copy keeps no default path in its hidden folder: no ROM folder until one is set, then
// the emulator image, the menu ROM, the main database and the splash beside the ROMs.
TEST(CliHome, AnInstalledCopyPutsItsFilesBesideTheRoms) {
    TempDir install, home, elsewhere, roms, other;
    const std::string copy = install.File("tarvelin");
    fs::copy_file(TARVELIN_EXECUTABLE, copy);
    fs::permissions(copy, fs::perms::owner_all);
    // Without a value the variable is removed, so the configuration folder is the standard .config
    // under HOME.
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv cache("XDG_CACHE_HOME", home.Dir() + "cache");
    ScopedEnv homeVariable("HOME", home.Path().string());
    const std::string dir = home.Dir() + ".config/tarvelin/";

    // Each of these needs the ROM list, so each is refused with the command that mends it, even
    // the dry run.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list"}, {"build"}, {"dedupe", "--dry-run"}, {"rom", "1"}}) {
        const RunResult result = RunProgram(copy, args, elsewhere.Path());
        EXPECT_EQ(result.status, 2) << args.front();
        EXPECT_EQ(result.err, "tarvelin: " + args.front() + ": no ROM folder yet: tarvelin set rompath DIR\n");
        EXPECT_EQ(result.out, "") << args.front();
    }
    // A refused command has nothing to save and does not make the configuration folder.
    EXPECT_FALSE(fs::exists(dir));

    WriteBytes(roms.File("Alpha.nes"), InesImage(16400, 1));
    WriteBytes(roms.File("kestrix.gba"), Bytes(64, 0xAA));
    // Only the ROM folder is set. The options just below show the other four paths following from
    // it.
    ASSERT_EQ(RunProgram(copy, {"set", "rompath", roms.Dir()}, elsewhere.Path()).status, 0);
    EXPECT_NE(RunProgram(copy, {"options"}, elsewhere.Path()).out.find(PathLines(roms.Dir())), std::string::npos);
    const RunResult built = RunProgram(copy, {"build"}, elsewhere.Path());
    EXPECT_EQ(built.status, 0) << built.err;
    // The menu ROM lands where the user's ROMs are, not in the hidden folder beside tarvelw.ini.
    EXPECT_TRUE(fs::exists(roms.File("KestrixMenu.gba")));
    EXPECT_FALSE(fs::exists(dir + "KestrixMenu.gba"));
    // The first ten characters are the whole first line, "Alpha.nes" and its line end.
    EXPECT_EQ(RunProgram(copy, {"list"}, elsewhere.Path()).out.substr(0, 10), "Alpha.nes\n");

    // A path of the user's own stays where the ROM folder goes; the defaults follow it.
    ASSERT_EQ(RunProgram(copy, {"set", "romfile", other.File("menu.gba")}, elsewhere.Path()).status, 0);
    // The new ROM folder is also where menu.gba lies, but the default name there would be
    // KestrixMenu.gba, so the romfile line below still tells a kept path from a default one.
    ASSERT_EQ(RunProgram(copy, {"set", "rompath", other.Dir()}, elsewhere.Path()).status, 0);
    const std::string options = RunProgram(copy, {"options"}, elsewhere.Path()).out;
    EXPECT_NE(options.find("kestrix     " + other.Dir() + "kestrix.gba\n"), std::string::npos) << options;
    EXPECT_NE(options.find("romfile     " + other.File("menu.gba") + "\n"), std::string::npos) << options;
    EXPECT_NE(options.find("splashfile  " + other.Dir() + "splash.raw\n"), std::string::npos) << options;
}

}  // namespace
}  // namespace tarvelin::testing
