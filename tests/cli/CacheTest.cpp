// The scan cache from the command line: the same output with it, from it and without it; --no-cache
// keeps what it read; `cache clear`; two commands at once; a cache file that is a link; a cache
// directory that cannot be written.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>

#include "catalogue/ScanCache.h"
#include "cli/CliRun.h"
#include "support/SettledFiles.h"

namespace tarvelin::testing {
namespace {

namespace fs = std::filesystem;

// Three ROMs, one zipped and one refused, old enough for the cache to keep what it finds in them.
struct CachedFolder : CliFolder {
    CachedFolder() {
        Write("kestrix.gba", Bytes(256, 0xAA));
        Write("Alpha (U).nes", InesImage(16400, 1));
        WriteZippedRom(File("Beta (E).zip"), "Beta (E).nes", InesImage(16400, 2, 0x10));
        Write("Broken.zip", TextBytes("no archive"));
        WriteText("tarvelw.mdb", MainDatabaseText({KeyOf(InesImage(16400, 1)) + "|Alpha Racer (U)|4|3 (pal)"}));
        std::vector<std::string> roms;
        for (const char* name : {"Alpha (U).nes", "Beta (E).zip", "Broken.zip"}) {
            fs::last_write_time(File(name), fs::file_time_type::clock::now() - std::chrono::hours(1));
            roms.push_back(File(name));
        }
        WaitUntilChangedAgo(roms, std::chrono::nanoseconds(kSettledNs));
    }
    fs::path CacheDir() const { return cacheHome.Path() / "tarvelin"; }
    std::vector<fs::path> CacheFiles() const {
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::directory_iterator it(CacheDir(), error), end; !error && it != end; it.increment(error))
            files.push_back(it->path());
        return files;
    }
};

// A cache file is whole: our magic first, and last the CRC-32 of everything before it.
bool IsWholeCacheFile(const fs::path& path) {
    const Bytes bytes = ReadBytes(path.string());
    const std::string magic = "tarvelin scan cache\n";
    // The length is tested first, so neither the magic nor the four closing bytes can be read out
    // of range. The magic has 20 bytes, so anything under 24 is refused.
    if (bytes.size() < magic.size() + 4 || std::string(bytes.begin(), bytes.begin() + magic.size()) != magic)
        return false;
    uint32_t stored = 0;
    // The CRC is stored lowest byte first: 78 56 34 12 gives 0x12345678. Widening to uint32_t
    // before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
    for (int i = 0; i < 4; ++i) stored |= uint32_t{bytes[bytes.size() - 4 + i]} << (8 * i);
    return stored == ZlibCrc(Bytes(bytes.begin(), bytes.end() - 4));
}

TEST(CliCache, TheOutputIsTheSameWithTheCacheFromItAndWithoutIt) {
    const std::vector<std::vector<std::string>> commands = {
        {"list", "--report"}, {"list", "--json", "--report"}, {"list", "--menu"}, {"rom", "1", "--json"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[1]);
        // A new folder for each command, so that its first run starts with no cache.
        CachedFolder folder;
        const RunResult first = folder.Run(command);  // reads every file and writes the cache
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_EQ(folder.CacheFiles().size(), 1u);
        const RunResult cached = folder.Run(command);
        std::vector<std::string> without = command;
        without.push_back("--no-cache");
        const RunResult read = folder.Run(without);
        EXPECT_EQ(cached.out, first.out);
        EXPECT_EQ(read.out, first.out);
        EXPECT_EQ(cached.err, first.err);
    }
}

TEST(CliCache, TheBuildWritesTheSameMenuRomFromTheCache) {
    CachedFolder folder;
    ASSERT_EQ(folder.Run({"build", "--no-cache"}).status, 0);
    const Bytes read = ReadBytes(folder.File("KestrixMenu.gba"));
    EXPECT_EQ(folder.CacheFiles().size(), 1u);  // what it read, kept
    ASSERT_EQ(folder.Run({"list"}).status, 0);
    ASSERT_EQ(folder.Run({"build"}).status, 0);
    EXPECT_EQ(ReadBytes(folder.File("KestrixMenu.gba")), read);
}

TEST(CliCache, NoCacheReadsEveryFileAndKeepsWhatItRead) {
    // So that one such run mends a cache that a build proved wrong.
    CachedFolder folder;
    ASSERT_EQ(folder.Run({"list"}).status, 0);
    const fs::path file = folder.CacheFiles().at(0);
    const Bytes before = ReadBytes(file.string());
    // A file that the cache holds nothing of yet, old enough to be kept.
    folder.Write("Gamma.nes", InesImage(16400, 3));
    fs::last_write_time(folder.File("Gamma.nes"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    WaitUntilChangedAgo({folder.File("Gamma.nes")}, std::chrono::nanoseconds(kSettledNs));
    const RunResult run = folder.Run({"--no-cache", "list"});
    EXPECT_NE(run.out.find("Gamma.nes"), std::string::npos);
    const Bytes after = ReadBytes(file.string());
    EXPECT_NE(after, before);
    EXPECT_TRUE(IsWholeCacheFile(file));
    // A run through the cache then finds every file in it as it is.
    EXPECT_EQ(folder.Run({"list"}).out, run.out);
    EXPECT_EQ(ReadBytes(file.string()), after);
}

TEST(CliCache, WithTheSettingOffNothingIsCached) {
    CachedFolder folder;
    ASSERT_EQ(folder.Run({"set", "scancache", "off"}).status, 0);
    const RunResult run = folder.Run({"list"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(folder.CacheFiles().empty());
    ASSERT_EQ(folder.Run({"set", "scancache", "on"}).status, 0);
    EXPECT_EQ(folder.Run({"list"}).out, run.out);
    EXPECT_EQ(folder.CacheFiles().size(), 1u);
}

TEST(CliCache, ClearRemovesTheCacheFilesAndNothingElse) {
    CachedFolder folder;
    ASSERT_EQ(folder.Run({"list"}).status, 0);
    // Put there after the listing, which creates the directory. CacheFiles() reports it as well,
    // so it must be the one entry left after each clear.
    WriteText((folder.CacheDir() / "notes.txt").string(), "mine");
    const std::string dir = folder.CacheDir().string() + "/";
    struct Case {
        const char* name;
        std::string out;
    };
    // The order matters: both cases run in one folder, and the second finds the directory as the
    // first left it.
    const Case cases[] = {
        {"a cache file", "Removed 1 cache file from " + dir + "\n"},
        {"none left", "The scan cache in " + dir + " was empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = folder.Run({"cache", "clear"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(folder.CacheFiles(), std::vector<fs::path>{folder.CacheDir() / "notes.txt"});
    }
}

TEST(CliCache, TwoCommandsAtOnceLeaveOneWholeCacheFile) {
    CachedFolder folder;
    // Taken before Gamma.nes exists, for the comparison at the end.
    const std::string expected = folder.Run({"--no-cache", "list"}).out;
    // Each of the two starts with a cache to write: first none, then one that misses a file.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            folder.Write("Gamma.nes", InesImage(16400, 3));
            fs::last_write_time(folder.File("Gamma.nes"), fs::file_time_type::clock::now() - std::chrono::hours(1));
        }
        TempDir capture;
        std::vector<pid_t> children;
        // Both children are spawned before either is waited for, so they can overlap. Going
        // through Run, which returns a finished result, would put them one after the other.
        for (int k = 0; k < 2; ++k) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            const std::string out = capture.File("out" + std::to_string(k));
            // Descriptor 1 of each child goes to a file of its own, so the two listings can't mix.
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::string exe = TARVELIN_EXECUTABLE, home = folder.Home();
            // The array only points into exe and home, so both must outlive the spawn call; the
            // null entry ends the list.
            std::vector<char*> argv = {exe.data(), const_cast<char*>("--home"), const_cast<char*>(home.c_str()),
                                       const_cast<char*>("list"), nullptr};
            ::setenv("XDG_CACHE_HOME", folder.cacheHome.Path().c_str(), 1);
            pid_t pid = 0;
            // Passing environ hands the child the cache directory set just above.
            ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            children.push_back(pid);
        }
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // The reference is made anew in each round, as the second has one more ROM, and without
        // the cache so that the files checked below are the children's own work.
        const std::string now = folder.Run({"--no-cache", "list"}).out;
        for (int k = 0; k < 2; ++k) EXPECT_EQ(ReadText(capture.File("out" + std::to_string(k))), now);
        // Since every entry counts, this also shows that no temporary file stayed behind.
        ASSERT_EQ(folder.CacheFiles().size(), 1u);
        EXPECT_TRUE(IsWholeCacheFile(folder.CacheFiles()[0]));
    }
    // Confirms that Gamma.nes changed the listing, so the second round really had something new to
    // store.
    EXPECT_NE(expected, folder.Run({"list"}).out);
}

TEST(CliCache, ACacheFileThatIsALinkIsReplacedNotWrittenThrough) {
    // Even a list writes the cache: through a link it would overwrite whatever the link names.
    CachedFolder folder;
    ASSERT_EQ(folder.Run({"list"}).status, 0);
    const fs::path file = folder.CacheFiles().at(0);
    const std::string theirs = "[db]\r\n0000000a|Theirs|0|0|0\r\n";
    folder.WriteText("victim.cdb", theirs);
    fs::remove(file);
    fs::create_symlink(folder.File("victim.cdb"), file);
    const RunResult run = folder.Run({"list"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadText(folder.File("victim.cdb")), theirs);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_TRUE(IsWholeCacheFile(file));
}

TEST(CliCache, ACacheThatCannotBeWrittenIsSkippedSilently) {
    CachedFolder folder;
    // The reference output comes first, while the cache directory is still the fixture's own.
    const std::string expected = folder.Run({"--no-cache", "list", "--report"}).out;
    // The cache's folder would have to be made inside a file.
    folder.WriteText("not-a-folder", "x");
    const std::string exe = TARVELIN_EXECUTABLE;
    ::setenv("XDG_CACHE_HOME", folder.File("not-a-folder").c_str(), 1);
    const RunResult run = RunProgram(exe, {"--home", folder.Home(), "list", "--report"}, folder.dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    // The failed write must show neither in the exit status nor as a message on standard error.
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace tarvelin::testing
