// `tarvelin try` with a stand-in emulator that records its arguments and keeps a copy of the file it
// was given: the menu ROM is built elsewhere than romfile, given as one argument, the same bytes as
// `build` writes, and removed once the emulator has ended, once a signal has ended it, or, after a
// kill, by the next try; an emulator that forks and ends is waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/CliRun.h"
#include "support/ChildProcess.h"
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

// The names in dir.
std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Waits for a file that a stand-in writes, for a time far past what it takes.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 3000 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(path);
}

// The arguments that run `tarvelin --home HOME try` with TMPDIR set to tmpdir for it alone (the
// test's own temporary files stay where they are).
std::vector<std::string> TryWithTmpdir(const CliFolder& folder, const std::string& tmpdir) {
    ::setenv("XDG_CACHE_HOME", folder.cacheHome.Path().c_str(), 1);
    return {"TMPDIR=" + tmpdir, TARVELIN_EXECUTABLE, "--home", folder.Home(), "try"};
}

RunResult RunTry(const CliFolder& folder, const std::string& tmpdir) {
    return RunProgram("/usr/bin/env", TryWithTmpdir(folder, tmpdir), folder.dir.Path());
}

// `tarvelin --home HOME try` started in the background, its output kept in files; killed if the
// test leaves it running.
class BackgroundTry {
public:
    BackgroundTry(const CliFolder& folder, const std::string& tmpdir) {
        const std::string err = output_.File("err");
        const std::vector<std::string> args = TryWithTmpdir(folder, tmpdir);
        std::vector<char*> argv = {const_cast<char*>("/usr/bin/env")};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Whatever the test runner ignores, the signals act on try as they would from a shell.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        sigemptyset(&none);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    ~BackgroundTry() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    BackgroundTry(const BackgroundTry&) = delete;
    BackgroundTry& operator=(const BackgroundTry&) = delete;

    pid_t Pid() const { return pid_; }
    // Its wait status, once it has ended; -1 when it did not end within 20 seconds (it is killed then).
    int Wait() {
        int status = -1;
        for (int i = 0; i < 2000 && pid_ > 0; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return -1;
    }
    std::string Err() const { return ReadText(output_.File("err")); }

private:
    TempDir output_;
    pid_t pid_ = -1;
};

// A stand-in that keeps running: it writes its process id to ready, then waits to be ended.
struct WaitingEmulator {
    TempDir bin;
    std::string ready = bin.File("ready"), emulator = bin.File("waiting emu");

    WaitingEmulator() {
        WriteText(emulator,
                  "#!/bin/sh\necho $$ > '" + ready + ".new'\nmv '" + ready + ".new' '" + ready + "'\nexec sleep 600\n");
        ::chmod(emulator.c_str(), 0755);
    }
    pid_t Pid() const { return static_cast<pid_t>(std::stol(ReadText(ready))); }
    ~WaitingEmulator() {
        if (std::filesystem::exists(ready)) ::kill(Pid(), SIGKILL);
    }
};

TEST(CliTry, ASignalEndsTheEmulatorThenRemovesTheFolderThenTry) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        TryFolder t;
        WaitingEmulator waiting;
        TempDir temporary;
        ASSERT_EQ(t.folder.Run({"set", "tryemulator", "'" + waiting.emulator + "' %f"}).status, 0);
        BackgroundTry running(t.folder, temporary.Dir());
        ASSERT_GT(running.Pid(), 0);
        ASSERT_TRUE(WaitForFile(waiting.ready)) << running.Err();
        ASSERT_EQ(NamesIn(temporary.Path().string()).size(), 1u);
        ASSERT_EQ(::kill(running.Pid(), signal), 0);
        const int status = running.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << running.Err();
        EXPECT_NE(::kill(waiting.Pid(), 0), 0);  // the emulator is no more
        EXPECT_EQ(NamesIn(temporary.Path().string()), std::vector<std::string>{});
    }
}

TEST(CliTry, AFolderLeftByAKilledTryIsRemovedByTheNextAndNoOtherIs) {
    TryFolder t;
    TempDir temporary, outside;
    const std::string tmp = temporary.Dir();
    pid_t killed = 0;
    {
        WaitingEmulator waiting;
        ASSERT_EQ(t.folder.Run({"set", "tryemulator", "'" + waiting.emulator + "' %f"}).status, 0);
        BackgroundTry running(t.folder, tmp);
        ASSERT_TRUE(WaitForFile(waiting.ready)) << running.Err();
        killed = running.Pid();
        ::kill(killed, SIGKILL);
        running.Wait();
    }
    const std::vector<std::string> left = NamesIn(tmp);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_TRUE(left[0].starts_with("tarvelin-try-"));
    EXPECT_EQ(ReadText(tmp + left[0] + "/tarvelin.pid"), std::to_string(killed) + "\n");

    // Around it: folders that are not a gone try's, and what links lead to.
    const std::string stale = std::to_string(killed) + "\n";
    auto folder = [&](const std::string& name, const std::optional<std::string>& owner) {
        std::filesystem::create_directory(tmp + name);
        if (owner) WriteText(tmp + name + "/tarvelin.pid", *owner);
        WriteText(tmp + name + "/save.sav", "saved");
    };
    folder("tarvelin-try-saved", stale);
    std::filesystem::create_directory(tmp + "tarvelin-try-saved/sub");
    WriteText(outside.File("mine"), "mine");
    std::filesystem::create_symlink(outside.File("mine"), tmp + "tarvelin-try-saved/sub/link");
    folder("tarvelin-try-running", std::to_string(::getpid()) + "\n");
    folder("tarvelin-try-making", std::nullopt);
    folder("tarvelin-try-nonsense", "twelve\n");
    folder("other-stale", stale);
    std::filesystem::create_directory(outside.File("linked"));
    WriteText(outside.File("linked/tarvelin.pid"), stale);
    std::filesystem::create_symlink(outside.File("linked"), tmp + "tarvelin-try-link");
    folder("tarvelin-try-nobodys", stale);
    ASSERT_EQ(::chown((tmp + "tarvelin-try-nobodys").c_str(), 65534, 65534), 0);

    ASSERT_EQ(t.folder.Run({"set", "tryemulator", "'" + t.emulator + "' %f"}).status, 0);
    const RunResult next = RunTry(t.folder, tmp);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(NamesIn(tmp),
              (std::vector<std::string>{"other-stale", "tarvelin-try-link", "tarvelin-try-making",
                                        "tarvelin-try-nobodys", "tarvelin-try-nonsense", "tarvelin-try-running"}));
    EXPECT_EQ(ReadText(outside.File("mine")), "mine");
    EXPECT_EQ(ReadText(outside.File("linked/tarvelin.pid")), stale);
}

TEST(CliTry, AnEmulatorThatHandsTheFileToAChildAndEndsIsWaitedFor) {
    TryFolder t;
    TempDir temporary;
    // As a launcher does: the child reads the file once its parent has ended and been waited for.
    const std::string launcher = t.bin.File("launcher");
    WriteText(launcher,
              "#!/bin/sh\nf=$1\np=$$\n(while kill -0 $p 2>/dev/null; do sleep 0.05; done\nsleep 0.1\ncp \"$f\" '" +
                  t.copy + "') &\nexit 0\n");
    ::chmod(launcher.c_str(), 0755);
    ASSERT_EQ(t.folder.Run({"set", "tryemulator", "'" + launcher + "' %f"}).status, 0);
    const RunResult tried = RunTry(t.folder, temporary.Dir());
    EXPECT_EQ(tried.status, 0) << tried.err;
    EXPECT_EQ(NamesIn(temporary.Path().string()), std::vector<std::string>{});
    ASSERT_EQ(t.folder.Run({"build"}).status, 0);
    ASSERT_TRUE(std::filesystem::exists(t.copy));
    EXPECT_EQ(ReadBytes(t.copy), ReadBytes(t.folder.File("KestrixMenu.gba")));
}

TEST(CliTry, AFullTemporaryFolderIsNamedAsTheOneToMakeRoomIn) {
    TryFolder t;
    TempDir temporary;
    ASSERT_EQ(t.folder.Run({"set", "tryemulator", "'" + t.emulator + "' %f"}).status, 0);
    RunResult full;
    {
        FileSizeLimit limit(12000);  // under the menu ROM's 22 KiB
        full = RunTry(t.folder, temporary.Dir());
    }
    EXPECT_EQ(full.status, 1);
    const std::string start = "Error! Unable To Write Output File\n  writing " + temporary.Dir() + "tarvelin-try-";
    EXPECT_EQ(full.err.substr(0, start.size()), start) << full.err;
    const std::string end =
        "/KestrixMenu.gba failed; check the free space there, or set TMPDIR to a folder with room\n";
    EXPECT_TRUE(full.err.ends_with(end)) << full.err;
    EXPECT_EQ(full.err.find(t.folder.File("KestrixMenu.gba")), std::string::npos) << full.err;
    EXPECT_EQ(full.err.find("romfile"), std::string::npos) << full.err;
    EXPECT_EQ(NamesIn(temporary.Path().string()), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(t.record));  // no emulator for a menu ROM cut short

    // A temporary folder that cannot be made in is named with why.
    const RunResult none = RunTry(t.folder, temporary.File("missing"));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "Error! Unable To Make A Temporary Folder In " + temporary.File("missing") +
                            "/ (No such file or directory)\n  check that the temporary folder has room and can be "
                            "written, or set TMPDIR to another folder\n");
}

TEST(CliTry, AnEmptyTmpdirMeansTmp) {
    TryFolder t;
    ASSERT_EQ(t.folder.Run({"set", "tryemulator", "'" + t.emulator + "' %f"}).status, 0);
    const RunResult tried = RunTry(t.folder, "");
    EXPECT_EQ(tried.status, 0) << tried.err;
    EXPECT_TRUE(ReadText(t.record).starts_with("/tmp/tarvelin-try-")) << ReadText(t.record);
}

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
