// The command line's companions: the bash completion script, run in bash on the built program, and the
// man pages made from the help.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/CliRun.h"
#include "settings/ProgramFiles.h"

namespace tarvelin::testing {
namespace {

// What the completion offers for line (the words after the program name; a trailing blank starts an
// empty word), one word a line in byte order, as bash would fill COMPREPLY at a TAB.
std::string Complete(const std::string& line, const std::filesystem::path& workDir) {
    // Given to bash with -c, the script sees the completion script as $0, the program as $1 and
    // the line as $2. It splits the line at blanks without regard to quotes, and the word being
    // completed is the last one: "list --j" gives COMP_CWORD 2. When nothing is offered, printf
    // still prints one line break, so "\n" is the expected text for no offer. LC_ALL=C keeps the
    // order the same in any locale.
    const std::string script =
        "source \"$0\"\n"
        "read -r -a words <<< \"$2\"\n"
        "COMP_WORDS=(\"$1\" \"${words[@]}\")\n"
        "[[ $2 == *' ' || -z $2 ]] && COMP_WORDS+=('')\n"
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "COMPREPLY=()\n"
        "_tarvelin\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n";
    // The working directory matters, since relative file names on the line are completed from it.
    const RunResult result =
        RunProgram("/bin/bash", {"-c", script, TARVELIN_COMPLETION_SCRIPT, TARVELIN_EXECUTABLE, line}, workDir);
    // This is the status of sort, the last command of the pipeline; what the completion did shows
    // in the words.
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

TEST(CliCompletion, CompletesCommandsOptionsSettingsAndFiles) {
    if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
    TempDir dir;
    WriteBytes(dir.File("roms.txt"), TextBytes(""));
    std::filesystem::create_directory(dir.File("romdir"));
    struct Case {
        std::string line, offered;
    };
    const std::vector<Case> cases = {
        {"li", "list\n"},
        {"", "\nbuild\nclear-custom\nhelp\nlist\nsplash\n"},
        {"set num", "number\n"},
        {"set use", "usembyte\nusesplash\nusevars\n"},
        {"set usesplash o", "off\non\n"},
        {"set sub", "subfolders\n"},
        {"set nointrotitles ", "off\non\n"},
        {"set cartsize 1", "16M\n"},
        {"list --j", "--json\n"},
        // "--" itself is the word to complete, not the one that parts the words from it.
        {"build --",
         "--cart-size\n--force\n--help\n--home\n--json\n--no-cache\n--output\n--quiet\n--split\n--verbose\n"
         "--version\n"},
        {"--v", "--verbose\n--version\n"},
        {"splash im", "import\n"},
        {"help spl", "splash\n"},
        {"set romfile rom", "romdir\nroms.txt\n"},
        {"--home rom", "romdir\nroms.txt\n"},
        {"splash import x.png --scale f", "fill\nfit\n"},
        {"splash import x.png --dither ", "floyd\nnone\nordered\n"},
        {"list --mark ", "bad\ndup\nex\ninc\nnotines\novr\npatch\nsmall\nunk\n"},
        {"exclude --mark u", "unk\n"},
        {"lst ", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tarvelin " + c.line);
        const std::string offered = Complete(c.line, dir.Path());
        if (c.line.empty()) {
            // Every command, among them these.
            for (std::size_t at = 1, next; (next = c.offered.find('\n', at)) != std::string::npos; at = next + 1)
                EXPECT_NE(("\n" + offered).find("\n" + c.offered.substr(at, next + 1 - at)), std::string::npos)
                    << offered;
        } else {
            EXPECT_EQ(offered, c.offered);
        }
    }
}

TEST(CliCompletion, CompletesMarksRegionsRomNamesAndChanges) {
    if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
    // The ROM folder is the program directory: two ROM files among other files and a folder.
    TempDir home;
    WriteBytes(home.File("Alpha (U).nes"), InesImage(64, 1));
    WriteBytes(home.File("Beta.zip"), TextBytes("PK"));
    WriteBytes(home.File("notes.txt"), TextBytes(""));
    std::filesystem::create_directory(home.File("Gamma.nes"));
    const std::string h = "--home " + home.Dir() + " ";
    struct Case {
        std::string line, offered;
    };
    const std::vector<Case> cases = {
        {"list --mark b", "bad\n"},
        {"list --mark bad,", "bad,dup\nbad,ex\nbad,inc\nbad,notines\nbad,ovr\nbad,patch\nbad,small\nbad,unk\n"},
        {"list --mark=o", "--mark=ovr\n"},
        {"dedupe --prefer A", "A\nAs\n"},
        {"dedupe --prefer U,E,",
         "U,E,A\nU,E,As\nU,E,B\nU,E,C\nU,E,CF\nU,E,F\nU,E,G\nU,E,H\nU,E,I\nU,E,J\nU,E,K\nU,E,S\n"
         "U,E,SW\nU,E,W\n"},
        {h + "rom ", "Alpha (U).nes\nBeta.zip\n"},
        {h + "exclude 1 B", "Beta.zip\n"},
        {h + "rename A", "Alpha (U).nes\n"},
        {h + "rename 1 ", "\n"},
        {h + "move 1 ", "first\nlast\n"},
        {h + "flags B", "Beta.zip\n"},
        {h + "flags 1 +p", "+pal\n+ppu\n"},
        {h + "flags 1 2 -- -", "-memory\n-nocpu\n-pal\n-ppu\n"},
        {h + "flags --mark e", "ex\n"},
        {h + "flags --a", "--all\n"},
        {"--home " + home.File("missing") + " rom ", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tarvelin " + c.line);
        EXPECT_EQ(Complete(c.line, home.Path()), c.offered);
    }
    // Completing wrote nothing into the program directory.
    EXPECT_EQ(Snapshot(home.Path()).size(), 3u);
}

// The words go to bash one a line: a ROM name with a line break in it would come as two words that
// name no ROM, so it is not offered. A carriage return stays within its line, and its name is offered.
TEST(CliCompletion, RomNamesWithALineBreakAreNotOffered) {
    if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
    TempDir home;
    WriteBytes(home.File("Zelda\n(USA).nes"), InesImage(64, 1));
    WriteBytes(home.File("Zeta (U).nes"), InesImage(64, 2));
    WriteBytes(home.File("Zoo\r(E).nes"), InesImage(64, 3));
    const std::string h = "--home " + home.Dir() + " ";
    EXPECT_EQ(Complete(h + "rom Z", home.Path()), "Zeta (U).nes\nZoo\r(E).nes\n");
    EXPECT_EQ(Complete(h + "flags Ze", home.Path()), "Zeta (U).nes\n");
}

#ifdef TARVELIN_MAN_DIR
TEST(CliManPage, TheManPagesHoldTheHelp) {
    const std::string page = ReadText(std::string(TARVELIN_MAN_DIR) + "/tarvelin.1");
    ASSERT_FALSE(page.empty());
    // The list of commands, and a section for each, as roff escapes the hyphens.
    for (const char* part : {".TH TARVELIN \"1\"", "clear\\-custom", "import\\-dat", ".SS splash render",
                             "Usage: tarvelin splash render [SPLASH] PNG"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
#ifdef TARVELIN_GUI_EXECUTABLE
    const std::string gui = ReadText(std::string(TARVELIN_MAN_DIR) + "/tarvelin-gui.1");
    EXPECT_NE(gui.find(".TH TARVELIN-GUI \"1\""), std::string::npos) << gui;
#endif
    if (!std::filesystem::exists("/usr/bin/man")) return;
    const RunResult shown =
        RunProgram("/usr/bin/env", {"MANWIDTH=80", "man", "-l", std::string(TARVELIN_MAN_DIR) + "/tarvelin.1"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("clear-custom"), std::string::npos);
    EXPECT_NE(shown.out.find("COMMANDS"), std::string::npos);
}

TEST(CliManPage, BothPagesNameTheFilesTheEnvironmentAndTheExitStatus) {
    std::vector<std::string> pages = {"tarvelin.1"};
#ifdef TARVELIN_GUI_EXECUTABLE
    pages.push_back("tarvelin-gui.1");
#endif
    for (const std::string& name : pages) {
        SCOPED_TRACE(name);
        const std::string page = ReadText(std::string(TARVELIN_MAN_DIR) + "/" + name);
        for (const char* section : {".SH FILES\n", ".SH ENVIRONMENT\n", ".SH \"EXIT STATUS\"\n", ".SH \"SEE ALSO\"\n"})
            EXPECT_NE(page.find(section), std::string::npos) << section;
        // From the FILES heading to the end of the page, so that a file named in an earlier
        // section does not count.
        const std::string files = page.substr(page.find(".SH FILES"));
        // Every file that the program keeps in its directory, and the scan cache.
        for (const ProgramFileName& file : kProgramFileNames) {
            std::string shown = file.name;
            // Escapes each hyphen as the page does: "a-b" becomes "a\-b". The step of 2 passes the
            // backslash just put in and its hyphen; a smaller one would find the same hyphen again
            // without end.
            for (std::size_t at = 0; (at = shown.find('-', at)) != std::string::npos; at += 2) shown.insert(at, "\\");
            EXPECT_NE(files.find(".I " + shown), std::string::npos) << file.name;
        }
        EXPECT_NE(files.find("XDG_CACHE_HOME/tarvelin/"), std::string::npos);
        // Each name must fill its own .B line up to the line break, so HOME is not satisfied by
        // XDG_CACHE_HOME.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"})
            EXPECT_NE(page.find(".B " + std::string(variable) + "\n"), std::string::npos) << variable;
    }
#ifdef TARVELIN_GUI_EXECUTABLE
    // The window's page describes the window and its keys, not only its options.
    const std::string gui = ReadText(std::string(TARVELIN_MAN_DIR) + "/tarvelin-gui.1");
    for (const char* part : {".SH KEYS", "Ctrl+Z", "Make Rom", ".BR tarvelin (1)"})
        EXPECT_NE(gui.find(part), std::string::npos) << part;
#endif
}
#endif

}  // namespace
}  // namespace tarvelin::testing
