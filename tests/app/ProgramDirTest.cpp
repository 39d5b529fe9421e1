// Where the program keeps its files: beside the executable when it holds tarvelw.ini there, else in
// the per-user configuration directory, made by the first save and not before.
#include "app/ProgramDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/InstalledPaths.h"
#include "app/Jobs.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteText;

// The ini is written empty, so its presence alone has to mark the copy as portable. Nothing in its
// content can decide.
TEST(ProgramDir, APortableCopysDirectoryHoldsItsIni) {
    TempDir exe, config;
    // The fallback points into a temporary directory. A wrong choice then shows up in the last
    // check instead of touching the real configuration of whoever runs the test.
    ScopedEnv xdg("XDG_CONFIG_HOME", config.Dir());
    WriteText(exe.File("tarvelw.ini"), "");
    EXPECT_EQ(ChooseProgramDir(exe.Dir()), exe.Dir());
    EXPECT_FALSE(fs::exists(config.File("tarvelin")));
}

TEST(ProgramDir, OtherwiseTheUserConfigDirectoryWhichIsNotMadeYet) {
    TempDir exe, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.Dir());
    WriteText(exe.File("file"), "x");
    // Makes tarvelw.ini itself a directory, so a lookup that accepts any entry of that name would
    // wrongly call this copy portable.
    fs::create_directories(exe.File("ini-folder/tarvelw.ini"));
    // A writable directory without tarvelw.ini is an installed copy's too (root writes /usr/bin).
    const std::vector<std::string> notPortable = {exe.Dir(), exe.File("missing") + "/", exe.File("file") + "/",
                                                  exe.File("ini-folder") + "/", ""};
    // Checked after each input, not once at the end, so a failure names the input that picked or
    // made the wrong directory.
    for (const auto& dir : notPortable) {
        EXPECT_EQ(ChooseProgramDir(dir), config.Dir() + "tarvelin/") << dir;
        EXPECT_FALSE(fs::exists(config.File("tarvelin"))) << dir;
    }
}

TEST(ProgramDir, UserConfigDirectoryFallsBackToHome) {
    TempDir home;
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv homeVar("HOME", home.Path().string());
    EXPECT_EQ(UserConfigDirectory(), home.Dir() + ".config/tarvelin/");
    ScopedEnv emptyXdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(UserConfigDirectory(), home.Dir() + ".config/tarvelin/");
    // Relative ones are ignored, as the XDG rules say: each working directory would have its own.
    for (const char* relative : {"cfg", "./cfg", "cfg/"}) {
        ScopedEnv relativeXdg("XDG_CONFIG_HOME", relative);
        EXPECT_EQ(UserConfigDirectory(), home.Dir() + ".config/tarvelin/") << relative;
    }
    EXPECT_FALSE(fs::exists(home.File(".config")));
}

TEST(ProgramDir, TheFirstSaveMakesTheDirectoryOnce) {
    TempDir home;
    WriteText(home.File("file"), "x");
    const std::string dir = home.Dir() + ".config/tarvelin/";
    // Neither .config nor tarvelin exists yet, so one call has to make both levels.
    const ProgramDirCreation first = CreateProgramDir(dir);
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.error, "");
    EXPECT_TRUE(fs::is_directory(dir));
    // A directory that already exists is a success with created false. Callers must therefore look
    // at error, not created, to learn of a failure.
    const ProgramDirCreation second = CreateProgramDir(dir);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.error, "");
    // A regular file stands where a parent directory is needed. That fails even for root, which a
    // test built on missing permissions would not.
    const ProgramDirCreation underAFile = CreateProgramDir(home.File("file") + "/tarvelin/");
    EXPECT_FALSE(underAFile.created);
    EXPECT_NE(underAFile.error.find("cannot create the program directory " + home.File("file") + "/tarvelin/"),
              std::string::npos)
        << underAFile.error;
}

TEST(ProgramDir, HomeOptionIsMadeAbsolute) {
    TempDir base;
    fs::create_directories(base.File("b"));
    fs::create_directories(base.File("c/d"));
    // The working directory belongs to the whole process, so it is put back at the end. The checks
    // between are EXPECT, not ASSERT, because an ASSERT would return early and leave later tests
    // in a directory that is gone.
    const fs::path old = fs::current_path();
    fs::current_path(base.Path());
    std::string error;
    // Compares with current_path() and not base.Path(), since the system may report the directory
    // with symbolic links resolved. "c/../b" loses its detour and gains the closing slash.
    EXPECT_EQ(ProgramDirFromOption("c/../b", error), fs::current_path().string() + "/b/");
    // A path that is already absolute and ends in a slash comes back unchanged, with no second
    // slash.
    EXPECT_EQ(ProgramDirFromOption(base.Dir() + "c/d/", error), base.Dir() + "c/d/");
    fs::current_path(old);
}

TEST(ProgramDir, HomeOptionThatIsEmptyMissingOrTooLongIsRefused) {
    TempDir base;
    WriteText(base.File("file"), "x");
    // 259 characters hold a path, and "KestrixMenu.gba" is the longest name put behind the directory
    // and its "/": a directory of 244 characters is one too many.
    std::string deep = base.Dir() + std::string(244 - base.Dir().size(), 'd');
    // Both directories must exist, or they would be refused as missing before their length
    // mattered. 244 + 1 + 15 characters make 260, one over the limit, while 243 + 1 + 15 make
    // exactly 259.
    fs::create_directories(deep);
    fs::create_directories(deep.substr(0, 243));
    struct Case {
        std::string home, errorStart;
    };
    const Case cases[] = {
        {"", "--home is empty"},
        {base.Dir() + "missing",
         "--home " + base.Dir() + "missing is not a directory; create it first (mkdir -p " + base.Dir() + "missing)"},
        {base.File("file"), "--home " + base.File("file") + " is not a directory"},
        {deep, "--home " + deep + "/ is too long"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the previous one cannot pass for this
        // one.
        std::string error;
        EXPECT_EQ(ProgramDirFromOption(c.home, error), std::nullopt) << c.home;
        // Only the start is compared. An error shorter than errorStart is taken whole by substr
        // and simply fails to match.
        EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << error;
    }
    // The refusal tells the user to create the directory and must not do so itself.
    EXPECT_FALSE(fs::exists(base.File("missing")));
    // One character less fits.
    deep.pop_back();
    std::string error;
    EXPECT_NE(ProgramDirFromOption(deep, error), std::nullopt) << error;
}

TEST(ProgramDir, AnInstalledCopyHasNoDefaultPathInItsDirectory) {
    TempDir config, roms;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.Dir());
    const std::string dir = UserConfigDirectory();
    EXPECT_EQ(CopyKindOf(dir, false), CopyKind::Installed);
    EXPECT_EQ(CopyKindOf(dir, true), CopyKind::Portable);  // --home names it
    EXPECT_EQ(CopyKindOf(roms.Dir(), false), CopyKind::Portable);

    AppState state = AppState::ForProgramDir(dir, CopyKind::Installed);
    RunLoadSettings(state);
    for (const std::string* path : {&state.settings.rompath, &state.settings.kestrix, &state.settings.romfile,
                                    &state.settings.varsfile, &state.settings.splashfile})
        EXPECT_EQ(*path, "");
    // The window's scan lists nothing and says nothing: the window shows what to choose.
    const ScanOutcome scan = RunScan(state, {});
    EXPECT_TRUE(scan.noRomFolder);
    EXPECT_FALSE(scan.listed);
    EXPECT_TRUE(scan.messages.empty());
    EXPECT_TRUE(NoRomFolderYet(state));

    // A chooser's folder places the files beside the ROMs.
    state.settings.rompath = roms.Dir();
    FollowRomFolder(state, "");
    EXPECT_EQ(state.settings.romfile, roms.Dir() + "KestrixMenu.gba");
    EXPECT_EQ(state.settings.kestrix, roms.Dir() + "kestrix.gba");
    EXPECT_FALSE(NoRomFolderYet(state));

    // A portable copy keeps the paths beside the program.
    AppState portable = AppState::ForProgramDir(roms.Dir());
    EXPECT_EQ(portable.settings.rompath, roms.Dir());
    portable.settings.rompath = "/elsewhere/";
    FollowRomFolder(portable, roms.Dir());
    EXPECT_EQ(portable.settings.romfile, roms.Dir() + "KestrixMenu.gba");
}

TEST(ProgramDir, ExecutableDirectoryHoldsTheRunningProgram) {
    const std::string dir = ExecutableDirectory(nullptr);
    // Stops here on an empty result, because back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    const fs::path running = fs::read_symlink("/proc/self/exe");
    // equivalent() asks whether both paths lead to the same file, so a different spelling or a
    // symbolic link on the way does not fail the test.
    EXPECT_TRUE(fs::equivalent(dir + running.filename().string(), running)) << dir;
}

}  // namespace
}  // namespace tarvelin
