// Where the program keeps its files on Windows, and how it finds and starts the emulator there: the
// Windows forms of the program directory's and the emulator's tests, which speak of $XDG_CONFIG_HOME,
// /proc/self/exe and a PATH with ":". Nothing of this is Linux's; the file holds no test there.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ProgramDir.h"
#include "app/ScanCacheFiles.h"
#include "app/TryEmulator.h"
#include "common/Paths.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteText;

// The folders of a TempDir as Windows writes them, with "\" after each.
std::string WindowsDir(const TempDir& dir) { return WithTrailingSeparator(TextOf(dir.Path())); }

TEST(WindowsProgramDir, TheUsersFilesAreInTheApplicationData) {
    TempDir roaming, local;
    ScopedEnv appData("APPDATA", TextOf(roaming.Path()));
    ScopedEnv localAppData("LOCALAPPDATA", TextOf(local.Path()));
    EXPECT_EQ(UserConfigDirectory(), WindowsDir(roaming) + "Tarvelin\\");
    EXPECT_EQ(UserCacheDirectory(), WindowsDir(local) + "Tarvelin\\cache\\");
    EXPECT_FALSE(fs::exists(roaming.Path() / "Tarvelin")) << "made by the first save, not before";
}

TEST(WindowsProgramDir, TheExecutablesFolderWhenItHoldsTheIniOrCanBeWritten) {
    TempDir exe, roaming;
    ScopedEnv appData("APPDATA", TextOf(roaming.Path()));
    EXPECT_EQ(ChooseProgramDir(WindowsDir(exe)), WindowsDir(exe)) << "a folder that can be written";
    EXPECT_TRUE(fs::is_empty(exe.Path())) << "the file that tried it is gone";
    WriteText(exe.File("tarvelw.ini"), "");
    EXPECT_EQ(ChooseProgramDir(WindowsDir(exe)), WindowsDir(exe)) << "a portable copy";
    // A folder where no file can be made, as Program Files is for a user.
    const std::string unwritable = WindowsDir(exe) + "missing\\";
    EXPECT_EQ(ChooseProgramDir(unwritable), WindowsDir(roaming) + "Tarvelin\\");
}

TEST(WindowsProgramDir, TheExecutablesFolderIsTheRunningProgramsOwn) {
    const std::string dir = ExecutableDirectory(nullptr);
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_TRUE(fs::exists(PathOf(dir + "tarvelin_app_tests.exe"))) << dir;
}

TEST(WindowsProgramDir, AnEmulatorIsFoundOnPathWithOrWithoutItsExe) {
    TempDir first, second;
    WriteText(second.File("mgba.exe"), "MZ");
    const std::string path = TextOf(first.Path()) + ";" + TextOf(second.Path());
    EXPECT_EQ(FindProgram("mgba", path), WindowsDir(second) + "mgba.exe");
    EXPECT_EQ(FindProgram("mgba.exe", path), WindowsDir(second) + "mgba.exe");
    EXPECT_EQ(FindProgram("visualboyadvance-m", path), std::nullopt);
    EXPECT_EQ(FindProgram(WindowsDir(second) + "mgba.exe", ""), WindowsDir(second) + "mgba.exe") << "a path";
}

TEST(WindowsProgramDir, TheEmulatorIsStartedDirectlyAndWaitedFor) {
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::string cmd = Utf8Text(system) + "\\cmd.exe";
    const EmulatorRun run = RunEmulatorAndWait({cmd, "/c", "exit 7"});
    EXPECT_TRUE(run.started) << StartFailureText(run.failure);
    EXPECT_EQ(run.exitStatus, 7);
    const EmulatorRun missing =
        RunEmulatorAndWait({WithTrailingSeparator(TextOf(fs::temp_directory_path())) + "none.exe"});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.failure.fault, StartFault::WindowsError);
    EXPECT_FALSE(StartFailureText(missing.failure).empty());
}

}  // namespace
}  // namespace tarvelin

#endif
