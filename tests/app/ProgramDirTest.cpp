// Where the program keeps its files: beside the executable when that directory can be written, else
// in the per-user configuration directory.
#include "app/ProgramDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/TestFiles.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteText;

TEST(ProgramDir, WritableExecutableDirectoryIsUsed) {
    TempDir exe, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.Dir());
    EXPECT_EQ(ChooseProgramDir(exe.Dir()), exe.Dir());
    EXPECT_FALSE(fs::exists(config.File("tarvelin")));
}

TEST(ProgramDir, OtherwiseTheUserConfigDirectory) {
    TempDir exe, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.Dir());
    WriteText(exe.File("file"), "x");
    fs::create_directory(exe.File("readonly"));
    ::chmod(exe.File("readonly").c_str(), 0555);
    std::vector<std::string> unusable = {exe.File("missing") + "/", exe.File("file") + "/", ""};
    if (::geteuid() != 0) unusable.push_back(exe.File("readonly") + "/");  // root writes anywhere
    for (const auto& dir : unusable) {
        EXPECT_EQ(ChooseProgramDir(dir), config.Dir() + "tarvelin/") << dir;
        EXPECT_TRUE(fs::is_directory(config.File("tarvelin"))) << dir;
    }
    ::chmod(exe.File("readonly").c_str(), 0755);
}

TEST(ProgramDir, UserConfigDirectoryFallsBackToHome) {
    TempDir home;
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv homeVar("HOME", home.Path().string());
    EXPECT_EQ(UserConfigDirectory(), home.Dir() + ".config/tarvelin/");
    EXPECT_TRUE(fs::is_directory(home.File(".config/tarvelin")));
    ScopedEnv emptyXdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(UserConfigDirectory(), home.Dir() + ".config/tarvelin/");
}

TEST(ProgramDir, HomeOptionIsMadeAbsolute) {
    TempDir base;
    fs::create_directories(base.File("b"));
    fs::create_directories(base.File("c/d"));
    const fs::path old = fs::current_path();
    fs::current_path(base.Path());
    std::string error;
    EXPECT_EQ(ProgramDirFromOption("c/../b", error), fs::current_path().string() + "/b/");
    EXPECT_EQ(ProgramDirFromOption(base.Dir() + "c/d/", error), base.Dir() + "c/d/");
    fs::current_path(old);
}

TEST(ProgramDir, HomeOptionThatIsEmptyMissingOrTooLongIsRefused) {
    TempDir base;
    WriteText(base.File("file"), "x");
    // 259 characters hold a path, and "KestrixMenu.gba" is the longest name put behind the directory
    // and its "/": a directory of 244 characters is one too many.
    std::string deep = base.Dir() + std::string(244 - base.Dir().size(), 'd');
    fs::create_directories(deep);
    fs::create_directories(deep.substr(0, 243));
    struct Case {
        std::string home, errorStart;
    };
    const Case cases[] = {
        {"", "--home is empty"},
        {base.Dir() + "missing", "--home " + base.Dir() + "missing is no directory"},
        {base.File("file"), "--home " + base.File("file") + " is no directory"},
        {deep, "--home " + deep + "/ is too long"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ProgramDirFromOption(c.home, error), std::nullopt) << c.home;
        EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << error;
    }
    EXPECT_FALSE(fs::exists(base.File("missing")));
    // One character less fits.
    deep.pop_back();
    std::string error;
    EXPECT_NE(ProgramDirFromOption(deep, error), std::nullopt) << error;
}

TEST(ProgramDir, ExecutableDirectoryHoldsTheRunningProgram) {
    const std::string dir = ExecutableDirectory(nullptr);
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    const fs::path running = fs::read_symlink("/proc/self/exe");
    EXPECT_TRUE(fs::equivalent(dir + running.filename().string(), running)) << dir;
}

}  // namespace
}  // namespace tarvelin
