// `tarvelin try` with a stand-in emulator that records its arguments and keeps a copy of the file it
// was given: the menu ROM is built elsewhere than romfile, given as one argument, the same bytes as
// `build` writes, and removed once the emulator has ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli/CliRun.h"
#include "support/TestFiles.h"

namespace tarvelin::testing {
namespace {

struct TryFolder {
    CliFolder folder;
    TempDir bin;
    std::string record = bin.File("record"), copy = bin.File("copy.gba"), emulator = bin.File("fake emu");

    TryFolder() {
        folder.Write("kestrix.gba", InesImage(6000, 9));
        folder.Write("Alpha (U).nes", InesImage(16400, 1));
        WriteText(emulator, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record +
                                "'; last=$a; done\ncp \"$last\" '" + copy + "'\nexit ${TRY_EXIT:-0}\n");
        ::chmod(emulator.c_str(), 0755);
    }
};

TEST(CliTry, TheEmulatorGetsATemporaryMenuRomThatIsRemovedAfterwards) {
    TryFolder t;
    ASSERT_EQ(t.folder.Run({"set", "tryemulator", "'" + t.emulator + "' --scale 2 %f"}).status, 0);
    const RunResult tried = RunChangingNothing(t.folder, {"try"});
    EXPECT_EQ(tried.status, 0) << tried.err;
    EXPECT_FALSE(t.folder.Exists("KestrixMenu.gba"));  // never romfile

    const std::string record = ReadText(t.record);
    const std::string file = record.substr(record.rfind('\n', record.size() - 2) + 1);
    EXPECT_EQ(record.substr(0, record.size() - file.size()), "--scale\n2\n");
    EXPECT_TRUE(file.ends_with("/KestrixMenu.gba\n")) << file;
    EXPECT_FALSE(std::filesystem::exists(file.substr(0, file.size() - 1)));  // removed after the run
    EXPECT_NE(tried.err.find("Running '" + t.emulator + "' --scale 2 "), std::string::npos) << tried.err;
    // No "Done!" whose hint would name romfile, which this build never wrote.
    EXPECT_EQ(tried.err.find("Rom Built"), std::string::npos) << tried.err;
    EXPECT_EQ(tried.err.find(t.folder.File("KestrixMenu.gba")), std::string::npos) << tried.err;

    ASSERT_EQ(t.folder.Run({"build"}).status, 0);
    EXPECT_EQ(ReadBytes(t.copy), ReadBytes(t.folder.File("KestrixMenu.gba")));
}

TEST(CliTry, AMissingOrFailingEmulatorFailsTheCommand) {
    for (const char* known : {"mgba-qt", "mgba", "visualboyadvance-m"})
        if (std::filesystem::exists(std::string("/usr/games/") + known))
            GTEST_SKIP() << "an emulator is installed in /usr/games, and would be run";
    TryFolder t;
    {
        ScopedEnv path("PATH", t.bin.Path().string());  // none of the known emulators is there
        const RunResult missing = t.folder.Run({"try"});
        EXPECT_EQ(missing.status, 1);
        EXPECT_NE(missing.err.find("no GBA emulator was found on PATH or in /usr/games"), std::string::npos)
            << missing.err;
        EXPECT_NE(missing.err.find("mgba-qt"), std::string::npos);
        EXPECT_NE(missing.err.find("tryemulator"), std::string::npos);
        std::filesystem::copy_file(t.emulator, t.bin.File("mgba"));
        EXPECT_EQ(t.folder.Run({"try"}).status, 0);  // the second known name, found on PATH
        ScopedEnv failing("TRY_EXIT", "3");
        const RunResult failed = t.folder.Run({"try"});
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find("the emulator ended with status 3"), std::string::npos) << failed.err;
    }
    ASSERT_EQ(t.folder.Run({"set", "tryemulator", "no-such-emulator-here %f"}).status, 0);
    const RunResult unknown = t.folder.Run({"try"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no-such-emulator-here, which is not a program on PATH"), std::string::npos)
        << unknown.err;
}

TEST(CliTry, SetRefusesAnEmulatorCommandThatLeavesAQuoteOpen) {
    TryFolder t;
    ASSERT_EQ(t.folder.Run({"set", "tryemulator", "/bin/true --rom %f"}).status, 0);
    const std::string kept = t.folder.Text("tarvelw.cfg");
    for (const char* open : {"/bin/true \"--rom %f", "emu 'two words"}) {
        const RunResult refused = RunChangingNothing(t.folder, {"set", "tryemulator", open});
        EXPECT_EQ(refused.status, 2) << open;
        EXPECT_EQ(refused.err, "tarvelin: set: the tryemulator setting leaves a quote open\n") << open;
        EXPECT_EQ(t.folder.Text("tarvelw.cfg"), kept);
    }
}

}  // namespace
}  // namespace tarvelin::testing
