// `tarvelin build` from start to end: the menu ROM it writes, byte for byte, against bytes put
// together here; and the bundled demo folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

TEST(CliBuild, FailsAfterTheCustomDatabaseCouldNotBeSaved) {
    CliFolder folder;
    folder.Write("kestrix.gba", InesImage(6000, 9));
    folder.Write("Alpha (U).nes", InesImage(16400, 1));
    // A folder where tarvelw.cdb belongs: it loads as empty and cannot be replaced.
    std::filesystem::create_directory(folder.File("tarvelw.cdb"));
    const RunResult result = folder.Run({"build"});
    EXPECT_EQ(result.status, 1);
    // As "Make Rom" does, the build goes on after the message; the failure still counts.
    const std::string saveHint =
        "  could not write " + folder.File("tarvelw.cdb") + "; check that the folder can be written\n";
    const std::string builtHint = "  the menu ROM is " + folder.File("KestrixMenu.gba") + " (22448 bytes)\n";
    EXPECT_EQ(result.err, "Error! Unable To Save Custom INI\n" + saveHint + "Rom Built Done!\n" + builtHint);
    EXPECT_TRUE(folder.Exists("KestrixMenu.gba"));
}

TEST(CliBuild, AFileSizeLimitFailsTheBuildAndKeepsTheEarlierMenuRom) {
    CliFolder folder;
    folder.Write("kestrix.gba", InesImage(6000, 9));
    folder.Write("Alpha (U).nes", InesImage(16400, 1));
    folder.Write("Beta (U).nes", InesImage(65552, 2));
    folder.WriteText("KestrixMenu.gba", "the earlier menu ROM");
    ASSERT_EQ(folder.Run({"set", "padsize", "off"}).status, 0);
    // ulimit -f: the child inherits the lowered soft limit, well under the size of the menu ROM.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit lowered = before;
    lowered.rlim_cur = 40000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const RunResult result = folder.Run({"build"});
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(result.status, 1) << result.err;  // not killed by SIGXFSZ
    EXPECT_NE(result.err.find("Error! Unable To Write Output File\n"), std::string::npos) << result.err;
    EXPECT_EQ(folder.Text("KestrixMenu.gba"), "the earlier menu ROM");
    for (const auto& item : std::filesystem::directory_iterator(folder.dir.Path()))
        EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos) << item.path();
}

TEST(CliBuild, AFileThatIsNoRomIsLeftOutWithoutFailing) {
    // Marked "[not]" at the scan, so no fault of the build: it is left out, as an excluded file is,
    // with no menu number and no place in the totals, and nothing is wrong.
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"no magic", "no iNES image at all"},
        {"empty", ""},
        {"shorter than its header", "NES\x1a\x02\x01"},
        {"nothing after its header", std::string("NES\x1a\x02\x01\0\0\0\0\0\0\0\0\0\0", 16)},
    };
    const Bytes kestrix = InesImage(6000, 9), alpha = InesImage(16400, 1), gamma = InesImage(16400, 3);
    Bytes expected = kestrix;
    Append(expected, ExpectedHeader("1. Alpha", 16400));
    Append(expected, alpha);
    Append(expected, ExpectedHeader("2. Gamma", 16400));
    Append(expected, gamma);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.Write("kestrix.gba", kestrix);
        folder.Write("Alpha.nes", alpha);
        folder.WriteText("Broken.nes", c.text);
        folder.Write("Gamma.nes", gamma);
        folder.WriteText("tarvelw.ini", "number=1\r\nlookupname=0\r\n");
        EXPECT_NE(folder.Run({"list"}).out.find("[not] Broken.nes\n"), std::string::npos);
        const RunResult menu = folder.Run({"list", "--menu"});
        EXPECT_EQ(menu.out.substr(0, menu.out.find("Total Size")), "1. Alpha\n\n2. Gamma\nTotal Roms: 2\n");
        const RunResult result = folder.Run({"build"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err,
                  "Rom Built Done!\n  the menu ROM is " + folder.File("KestrixMenu.gba") + " (38896 bytes)\n");
        EXPECT_EQ(ReadBytes(folder.File("KestrixMenu.gba")), expected);
    }
}

// A folder without a ROM that goes into the menu would replace a good menu ROM with the bare
// emulator image: refused unless --force, whether the folder is empty or holds only files that
// are no ROM.
TEST(CliBuild, AFolderWithoutARomIsRefusedUnlessForced) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"empty", {}},
        {"only files that are no ROM", {"Readme.nes", "Empty.nes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        const Bytes kestrix = InesImage(6000, 9);
        folder.Write("kestrix.gba", kestrix);
        for (const std::string& name : c.files) folder.WriteText(name, name == "Empty.nes" ? "" : "no ROM");
        RunResult result = folder.Run({"build"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "tarvelin: build: there is no ROM to put into the menu ROM in " + folder.Home() +
                                  "; nothing was written. --force writes the emulator image alone.\n");
        EXPECT_FALSE(folder.Exists("KestrixMenu.gba"));
        result = folder.Run({"build", "--force"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(ReadBytes(folder.File("KestrixMenu.gba")), kestrix);
    }
}

// A message that names a file shows its controls as a list line does: the name can neither drive the
// terminal nor split the message.
TEST(CliBuild, AMessageShowsTheControlsOfTheNamesItHolds) {
    CliFolder folder;
    folder.Write("kestrix.gba", InesImage(1024, 9));
    folder.Write("Big\x1b[2J\xc2\x9b\n.nes", InesImage(std::size_t{1} << 20, 1));
    const RunResult result = folder.Run({"build", "--split", "--cart-size", "1M"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Error! Rom Too Large For The Cartridge:\n  Big\\x1B[2J\\xC2\\x9B\\x0A.nes\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
}

TEST(CliBuild, WritesTheMenuRomByteForByte) {
    CliFolder folder;
    const Bytes kestrix = InesImage(6000, 9);  // any bytes serve as the emulator image
    const Bytes alpha = InesImage(16400, 1);
    const Bytes beta = InesImage(24592, 2, 0x10);
    const Bytes delta = InesImage(16400, 3);
    const Bytes gamma = InesImage(16400, 4);
    folder.Write("kestrix.gba", kestrix);
    folder.Write("Alpha (U).nes", alpha);
    WriteZippedRom(folder.File("Beta.zip"), "Beta.nes", beta);
    folder.Write("Delta.nes", delta);
    folder.Write("Gamma (E).nes", gamma);
    const std::string ini = "number=1\r\nshowsmall=1\r\npadsize=1\r\n";
    folder.WriteText("tarvelw.ini", ini);
    folder.WriteText("tarvelw.mdb", MainDatabaseText({KeyOf(alpha) + "|Alpha Quest (U)|5|9 (c)"}));
    const std::string custom =
        CustomDatabaseText({KeyOf(delta) + "|Delta|0|0|1", KeyOf(gamma) + "|Gamma With A Long Custom Title!|2|4|0"});
    folder.WriteText("tarvelw.cdb", custom);

    // List order is title order; the excluded Delta takes no number; the header keeps 31 characters
    // of the menu line; the whole is padded to the next power of two.
    Bytes expected = kestrix;
    Append(expected, ExpectedHeader("* 1. Alpha Quest", 16400, 5, 9));
    Append(expected, alpha);
    Append(expected, ExpectedHeader("* 2. Beta", 24592, 0, 0));
    Append(expected, beta);
    Append(expected, ExpectedHeader("* 3. Gamma With A Long Custom T", 16400, 2, 4));
    Append(expected, gamma);
    ASSERT_EQ(expected.size(), 63536u);
    expected.resize(65536, 0);

    const RunResult result = folder.Run({"build"});
    EXPECT_EQ(result.status, 0);
    // Where and how big on standard error after the message, once; standard output names the file.
    EXPECT_EQ(result.err, "Rom Built Done!\n  the menu ROM is " + folder.File("KestrixMenu.gba") + " (65536 bytes)\n");
    EXPECT_EQ(result.out, folder.File("KestrixMenu.gba") + "\n");
    EXPECT_EQ(ReadBytes(folder.File("KestrixMenu.gba")), expected);
    // The custom database was saved as loaded; the settings were not written.
    EXPECT_EQ(folder.Text("tarvelw.cdb"), custom);
    EXPECT_EQ(folder.Text("tarvelw.ini"), ini);
    EXPECT_FALSE(folder.Exists("ktrx.temp"));

    // An edit made from the command line goes into the next build.
    ASSERT_EQ(folder.Run({"include", "Delta.nes"}).status, 0);
    ASSERT_EQ(folder.Run({"flags", "1", "-ppu"}).status, 0);
    const RunResult verbose = folder.Run({"--verbose", "build"});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.err,
              "Tarvelin v1.2a - Loading Settings\n"
              "Tarvelin v1.2a - Loading Path\n"
              "Tarvelin v1.2a - Building Rom - Adding KTRX Rom\n"
              "Tarvelin v1.2a - Building Rom - Adding Roms\n"
              "Tarvelin v1.2a - Building Rom - Padding Rom\n"
              "Rom Built Done!\n"
              "  the menu ROM is " +
                  folder.File("KestrixMenu.gba") + " (131072 bytes)\n");
    Bytes edited = kestrix;
    Append(edited, ExpectedHeader("* 1. Alpha Quest", 16400, 4, 9));
    Append(edited, alpha);
    Append(edited, ExpectedHeader("* 2. Beta", 24592, 0, 0));
    Append(edited, beta);
    Append(edited, ExpectedHeader("* 3. Delta", 16400, 0, 0));
    Append(edited, delta);
    Append(edited, ExpectedHeader("* 4. Gamma With A Long Custom T", 16400, 2, 4));
    Append(edited, gamma);
    edited.resize(131072, 0);
    EXPECT_EQ(ReadBytes(folder.File("KestrixMenu.gba")), edited);
}

// A ROM whose mapper the emulator does not support ([inc]) goes into the menu ROM as any other, and
// the build says how many such ROMs will not run there; it still succeeds.
TEST(CliBuild, RomsOfAnUnsupportedMapperGoInAndAreCounted) {
    struct Case {
        const char* name;
        uint8_t betaMapper, gammaMapper;  // header byte 6
        std::string warning;
    };
    const std::string hint =
        "  they are marked [inc]: tarvelin list --mark inc names them, tarvelin exclude --mark inc leaves them out, "
        "tarvelin mappers adds a mapper the emulator supports\n";
    const Case cases[] = {
        {"none", 0x00, 0x00, ""},
        {"one", 0x50, 0x00,
         "Warning! 1 Rom In The Menu Rom Will Not Run:\n  The Emulator Does Not Support Its Mapper\n" + hint},
        {"two", 0x50, 0x50,
         "Warning! 2 Roms In The Menu Rom Will Not Run:\n  The Emulator Does Not Support Their Mappers\n" + hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        const Bytes kestrix = InesImage(6000, 9), alpha = InesImage(16400, 1);
        const Bytes beta = InesImage(16400, 2, c.betaMapper), gamma = InesImage(16400, 3, c.gammaMapper);
        folder.Write("kestrix.gba", kestrix);
        folder.Write("Alpha.nes", alpha);
        folder.Write("Beta.nes", beta);
        folder.Write("Gamma.nes", gamma);
        folder.WriteText("tarvelw.ini", "lookupname=0\r\n");
        const RunResult result = folder.Run({"build"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.warning + "Rom Built Done!\n  the menu ROM is " + folder.File("KestrixMenu.gba") +
                                  " (55344 bytes)\n");
        Bytes expected = kestrix;
        for (const auto& [title, rom] :
             {std::pair{"Alpha", &alpha}, std::pair{"Beta", &beta}, std::pair{"Gamma", &gamma}}) {
            Append(expected, ExpectedHeader(title, 16400));
            Append(expected, *rom);
        }
        EXPECT_EQ(ReadBytes(folder.File("KestrixMenu.gba")), expected);
    }
}

// Past the 4096 files that the list holds the rest are not taken: the list warns after its totals,
// and the build, which writes what the list holds, warns too and succeeds. The names are taken in
// byte order, so the lower-case one is among those left out.
TEST(CliBuild, FilesPastTheListsLimitAreSaidToBeLeftOut) {
    CliFolder folder;
    const Bytes kestrix = InesImage(6000, 9);
    folder.Write("kestrix.gba", kestrix);
    folder.WriteText("tarvelw.ini", "lookupname=0\r\n");
    const Bytes rom = InesImage(32, 1);
    for (int i = 0; i < 4098; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.nes", i);
        folder.Write(name, rom);
    }
    folder.Write("robotfindskitten.nes", rom);
    const std::string warning =
        "3 files were not taken, past the 4096 files that the list holds (the first 4096 names in byte order); "
        "`tarvelin list --report` names them\n";
    const RunResult list = folder.Run({"list"});
    EXPECT_EQ(list.status, 0);
    const std::string totals = "Total Roms: 4096\nTotal Size: 2.55 mbit\n";
    EXPECT_EQ(list.out.substr(list.out.find("Total Roms")), totals + "Warning: " + warning);
    EXPECT_NE(folder.Run({"list", "--report"}).out.find("robotfindskitten.nes: past the 4096 files"),
              std::string::npos);
    const RunResult build = folder.Run({"build"});
    EXPECT_EQ(build.status, 0);
    EXPECT_EQ(build.err, "Rom Built Done!\n  the menu ROM is " + folder.File("KestrixMenu.gba") + " (333680 bytes)\n" +
                             "tarvelin: build: warning: " + warning);
}

TEST(CliDemo, TheBundledDemoFolderBuilds) {
    TempDir base;
    const std::filesystem::path run = base.Path() / "demo-run";
    std::filesystem::copy(TARVELIN_DEMO_DIR, run);
    const std::vector<std::string> home = {"--home", run.string()};
    auto args = [&](std::vector<std::string> rest) {
        rest.insert(rest.begin(), home.begin(), home.end());
        return rest;
    };
    const RunResult list = RunProgram(TARVELIN_EXECUTABLE, args({"list"}));
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out,
              "Alpha Quest (U) [!].nes\n"
              "Beta Racer (E).nes\n"
              "Delta Force (J).zip\n"
              "[inc] Epsilon Tower (U).nes\n"
              "Eta Sprites (G).nes\n"
              "[bad] Gamma Blocks (U) [b1].nes\n"
              "[unk] Zeta Puzzle (UE).nes\n"
              "Total Roms: 7\n"
              "Total Size: 1.88 mbit\n");
    const RunResult build = RunProgram(TARVELIN_EXECUTABLE, args({"build"}));
    EXPECT_EQ(build.status, 0);
    // Epsilon Tower's mapper 5 is not one the emulator supports: it goes in, and will not run.
    EXPECT_EQ(build.err,
              "Warning! 1 Rom In The Menu Rom Will Not Run:\n  The Emulator Does Not Support Its Mapper\n"
              "  they are marked [inc]: tarvelin list --mark inc names them, tarvelin exclude --mark inc leaves them "
              "out, tarvelin mappers adds a mapper the emulator supports\n"
              "Rom Built Done!\n  the menu ROM is " +
                  (run / "KestrixMenu.gba").string() + " (" +
                  std::to_string(std::filesystem::file_size(run / "KestrixMenu.gba")) + " bytes)\n");
    const Bytes menu = ReadBytes((run / "KestrixMenu.gba").string());
    const Bytes placeholder = ReadBytes((run / "kestrix.gba").string());
    ASSERT_GT(menu.size(), placeholder.size());
    EXPECT_TRUE(std::equal(placeholder.begin(), placeholder.end(), menu.begin()));
    const std::string first(menu.begin() + placeholder.size(), menu.begin() + placeholder.size() + 15);
    EXPECT_EQ(first, std::string("1. Alpha Quest\0", 15));
}

}  // namespace
}  // namespace tarvelin::testing
