// The emulator command of `tarvelin try` and "Try in Emulator": its words split as a shell would
// split them without a shell, the menu ROM's path as one argument, the known emulators looked for on
// PATH, and a stand-in emulator that records what it was given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/TryEmulator.h"
#include "support/TestFiles.h"

namespace tarvelin::try_emulator_test {
namespace {

using namespace tarvelin;
using tarvelin::testing::ReadText;
using tarvelin::testing::TempDir;
using tarvelin::testing::WriteText;

// The script needs both its interpreter line and the execute permission, as it is started as a
// program of its own.
void WriteProgram(const std::string& path, const std::string& script) {
    WriteText(path, "#!/bin/sh\n" + script);
    ::chmod(path.c_str(), 0755);
}

TEST(TryEmulator, CommandWordsAreSplitAsAShellWouldWithoutOne) {
    using Words = std::vector<std::string>;
    // No value means a quote was left open, which differs from an empty list, the result of an
    // empty command.
    struct Case {
        const char* command;
        std::optional<Words> words;
    };
    // Only blanks outside quotes part words, so "$(rm -rf x);" falls into three plain pieces and
    // nothing is run. A backslash keeps its blank in the word, and '' still counts as an empty
    // word. The %f stays as written, since splitting does not fill it in.
    const Case cases[] = {
        {"", Words{}},
        {"  mgba-qt   -f  ", Words{"mgba-qt", "-f"}},
        {"emu 'two words' \"and %f\"", Words{"emu", "two words", "and %f"}},
        {"emu a\\ b \"q\\\"q\" ''", Words{"emu", "a b", "q\"q", ""}},
        {"emu $(rm -rf x); `y` | z", Words{"emu", "$(rm", "-rf", "x);", "`y`", "|", "z"}},
        {"emu 'open", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandWords(c.command), c.words) << c.command;
}

TEST(TryEmulator, TheFileIsOneArgumentAndKnownEmulatorsAreFoundOnPath) {
    TempDir dir;
    const std::string bin = dir.File("bin"), other = dir.File("other");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(other);
    WriteProgram(bin + "/mgba", "exit 0\n");
    WriteText(other + "/mgba-qt", "not executable");  // found before mgba on PATH, but cannot run
    const std::string path = other + ":" + bin;
    const std::string file = "/tmp/a b; rm -rf ~.gba";

    // With no command given, the search passes over the file that cannot run and goes on to mgba.
    // The menu ROM is added as the last argument.
    TryCommand known = ResolveTryCommand("", file, path);
    EXPECT_EQ(known.status, TryCommandStatus::Ready);
    EXPECT_EQ(known.arguments, (std::vector<std::string>{bin + "/mgba", file}));

    // A %f inside a word is replaced in place, so the path's blanks and semicolon stay within that
    // one argument, and the file is not added a second time.
    TryCommand given = ResolveTryCommand("mgba --scale 2 file=%f", file, path);
    EXPECT_EQ(given.arguments, (std::vector<std::string>{bin + "/mgba", "--scale", "2", "file=" + file}));

    // The three failures are kept apart: no known emulator can run, the program named is not on
    // PATH, or a quote is open.
    EXPECT_EQ(ResolveTryCommand("", file, other).status, TryCommandStatus::NoEmulatorFound);
    EXPECT_EQ(ResolveTryCommand("nosuchemulator %f", file, path).status, TryCommandStatus::ProgramNotFound);
    EXPECT_EQ(ResolveTryCommand("mgba \"%f", file, path).status, TryCommandStatus::Unbalanced);
}

TEST(TryEmulator, EmulatorsAreLookedForInUsrGamesAfterPath) {
    // Debian puts mgba-qt in /usr/games, which root's PATH lacks.
    struct Case {
        const char* path;
        const char* searched;
    };
    const Case cases[] = {
        {"/usr/sbin:/usr/bin:/sbin:/bin", "/usr/sbin:/usr/bin:/sbin:/bin:/usr/games"},
        {"/usr/local/bin:/usr/games:/usr/bin", "/usr/local/bin:/usr/games:/usr/bin"},
        {"/usr/bin:/usr/games/", "/usr/bin:/usr/games/"},
        {"/usr/bin:/usr/games2", "/usr/bin:/usr/games2:/usr/games"},
        {"", "/usr/games"},
    };
    for (const Case& c : cases) EXPECT_EQ(EmulatorSearchPath(c.path), c.searched) << c.path;

    TryCommand none = ResolveTryCommand("", "/tmp/menu.gba", "/nonexistent");
    EXPECT_TRUE(Describe(none).starts_with("no GBA emulator was found on PATH or in /usr/games (mgba-qt, mgba, "))
        << Describe(none);
}

TEST(TryEmulator, ASettingThatLeavesAQuoteOpenIsAFault) {
    EXPECT_EQ(TrySettingFault("/bin/true \"--rom %f"), "the tryemulator setting leaves a quote open");
    EXPECT_EQ(TrySettingFault("emu 'a b"), "the tryemulator setting leaves a quote open");
    // What is installed is for try to say: a program that is not there now may be later.
    for (const char* kept : {"", "/bin/true \"--rom %f\"", "no-such-emulator %f", "emu 'a b' \\\""})
        EXPECT_EQ(TrySettingFault(kept), std::nullopt) << kept;
}

TEST(TryEmulator, TheStandInIsRunDirectlyAndWaitedFor) {
    TempDir dir;
    const std::string emulator = dir.File("emulator"), record = dir.File("record");
    WriteProgram(emulator, "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\nexit 3\n");
    const std::string file = dir.File("menu $HOME `x`.gba");
    // PATH is empty here: a program given with its full path is not searched for. A shell would
    // have expanded $HOME and the backticks in the file name.
    const TryCommand command = ResolveTryCommand("'" + emulator + "' -v %f", file, "");
    ASSERT_EQ(command.status, TryCommandStatus::Ready);
    const EmulatorRun run = RunEmulatorAndWait(command.arguments);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitStatus, 3);
    // The record is complete at this point only because the call waited for the program to end.
    EXPECT_EQ(ReadText(record), "-v\n" + file + "\n");
}

}  // namespace
}  // namespace tarvelin::try_emulator_test
