// The system's side of the file services, in the forms that both Linux and Windows have: devices
// that are not files, names in UTF-8, the identity of a file, the
// quoting of a Windows command line and the wildcards. The Windows run has no FIFOs, signals or
// permission bits; what stands for them there (a read-only file, a target held open by another
// program, the lock's byte range) is tested here too, on Windows only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/DirectoryLock.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/ProcessGroup.h"
#include "common/ReplacingFile.h"
#include "common/Texts.h"
#include "support/RomFixtures.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvelin {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

TEST(PlatformFiles, DevicesAndFoldersAreNoFilesToRead) {
    TempDir dir;
#ifdef _WIN32
    const std::vector<std::string> devices = {"NUL", "CON", "nul", dir.Dir() + "NUL", "\\\\.\\pipe\\tarvelin-none"};
#else
    const std::vector<std::string> devices = {"/dev/null", "/dev/zero"};
#endif
    for (const std::string& device : devices) {
        EXPECT_EQ(OpenRegularFileForReading(device), nullptr) << device;
        EXPECT_FALSE(CanOpenForReading(device)) << device;
        EXPECT_FALSE(RegularFileLength(device)) << device;
        EXPECT_FALSE(ReadWholeFile(device)) << device;
    }
    EXPECT_FALSE(CanOpenForReading(dir.Dir())) << "a folder";
    EXPECT_FALSE(StampFile(dir.Dir(), "")) << "a folder";
}

TEST(PlatformFiles, NamesInUtf8AreWrittenReadAndListedAsTheyAre) {
    TempDir dir;
    const std::vector<std::string> names = {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.nes",  // Japanese
                                            "Caf\xC3\xA9 (F).nes", "\xC3\x85ngstr\xC3\xB6m.ini"};
    for (const std::string& name : names) {
        const std::string path = dir.Dir() + name;
        ASSERT_TRUE(ReplaceFileWith(path, "bytes of " + name)) << name;
        EXPECT_EQ(ReadWholeFile(path), "bytes of " + name) << name;
        EXPECT_EQ(RegularFileLength(path), ("bytes of " + name).size()) << name;
        EXPECT_TRUE(StampFile(dir.Dir(), name)) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(PathOf(path))) << name;
    }
    std::vector<std::string> listed;
    for (const auto& item : std::filesystem::directory_iterator(dir.Path()))
        listed.push_back(TextOf(item.path().filename()));
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(TextOf(PathOf(names.front())), names.front());
}

TEST(PlatformFiles, AFileIsKnownByItsIdentityUnderEveryName) {
    TempDir dir;
    testing::WriteText(dir.File("a"), "a");
    testing::WriteText(dir.File("b"), "b");
    std::filesystem::create_hard_link(dir.File("a"), dir.File("hard"));
    const auto a = FileIdOf(dir.File("a")), b = FileIdOf(dir.File("b")), hard = FileIdOf(dir.File("hard"));
    ASSERT_TRUE(a && b && hard);
    EXPECT_EQ(*a, *hard);
    EXPECT_NE(*a, *b);
    EXPECT_FALSE(FileIdOf(dir.File("missing")));
    EXPECT_TRUE(FileIdOf(dir.Dir())) << "a folder has one too";
    EXPECT_TRUE(IsSameFile(dir.File("a"), dir.File("hard")));
    EXPECT_FALSE(IsSameFile(dir.File("a"), dir.File("b")));
    const auto stampA = StampFile(dir.Dir(), "a"), stampHard = StampFile(dir.Dir(), "hard");
    ASSERT_TRUE(stampA && stampHard);
    EXPECT_EQ(stampA->device, stampHard->device);
    EXPECT_EQ(stampA->inode, stampHard->inode);
    EXPECT_EQ(stampA->size, 1u);
    EXPECT_GT(stampA->modifiedNs, int64_t{1'500'000'000} * 1'000'000'000) << "since the epoch";
}

TEST(PlatformFiles, ANewFileIsNeverMadeOverAnother) {
    TempDir dir;
    testing::WriteText(dir.File("taken.nes"), "keep");
    errno = 0;
    EXPECT_EQ(CreateNewFile(dir.File("taken.nes")), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testing::ReadText(dir.File("taken.nes")), "keep");
    std::FILE* file = CreateNewFile(dir.File("new.nes"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite("new", 1, 3, file), 3u);
    std::fclose(file);
    EXPECT_EQ(testing::ReadText(dir.File("new.nes")), "new");
}

TEST(PlatformFiles, AWindowsCommandLineHandsEachArgumentOverAsItStands) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"C:\\Emulators\\mgba.exe", "menu.gba"}, "C:\\Emulators\\mgba.exe menu.gba"},
        {{"C:\\Program Files\\mGBA\\mGBA.exe", "D:\\My ROMs\\menu.gba"},
         "\"C:\\Program Files\\mGBA\\mGBA.exe\" \"D:\\My ROMs\\menu.gba\""},
        {{"emu", ""}, "emu \"\""},
        {{"emu", "say \"hi\""}, "emu \"say \\\"hi\\\"\""},
        {{"emu", "a\\\\b"}, "emu a\\\\b"},                                // backslashes before no quote stay
        {{"emu", "dir\\ with space\\"}, "emu \"dir\\ with space\\\\\""},  // doubled before the closing quote
        {{"emu", "\\\"x"}, "emu \"\\\\\\\"x\""},
        {{"emu", "a&b|c>d"}, "emu a&b|c>d"},  // no shell reads it, so its signs mean nothing
        {{"emu", "tab\there"}, "emu \"tab\there\""},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowsCommandLine(c.arguments), c.line) << c.line;
}

TEST(PlatformFiles, WildcardsMatchAsTheShellsDo) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.nes", "Alpha (U).nes", true},
        {"*.nes", "Alpha (U).zip", false},
        {"A*", "Alpha", true},
        {"a*", "Alpha", false},  // case counts
        {"?lpha", "Alpha", true},
        {"?lpha", "lpha", false},
        {"*[(]U[)]*", "Alpha (U).nes", true},
        {"[A-C]*", "Beta", true},
        {"[A-C]*", "Delta", false},
        {"[!A-C]*", "Delta", true},
        {"[^A-C]*", "Beta", false},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},
        {"[unclosed", "[unclosed", true},
        {"*\xE6\x97\xA5*", "\xE6\x97\xA5\xE6\x9C\xAC", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

#ifdef _WIN32

TEST(PlatformFiles, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.ini");
    testing::WriteText(path, "old");
    ASSERT_TRUE(::SetFileAttributesW(WideText(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(ReplaceFileWith(path, "new"));
    ::SetFileAttributesW(WideText(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(testing::ReadText(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no new file is left";
}

// A scanner or an editor that holds the target open without letting it be removed makes the move fail
// for as long as it holds it: a short hold is waited out, a long one fails the save, and the target
// and the folder stay as they were.
TEST(PlatformFiles, ATargetHeldOpenByAnotherProgramIsWaitedForThenLeft) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.cdb");
    testing::WriteText(path, "old");
    const auto hold = [&] {
        return ::CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread letGo([&] {
        std::this_thread::sleep_for(200ms);
        ::CloseHandle(held);
    });
    EXPECT_TRUE(ReplaceFileWith(path, "short hold"));
    letGo.join();
    EXPECT_EQ(testing::ReadText(path), "short hold");

    held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int error = 0;
    EXPECT_FALSE(ReplaceFileWith(path, "long hold", &error));
    EXPECT_EQ(error, EACCES);
    ::CloseHandle(held);
    EXPECT_EQ(testing::ReadText(path), "short hold");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no new file is left";
}

// Windows' byte-range lock is mandatory: the holder's note lies after the locked byte, where the
// waiting side reads it. (Wine does not keep a locked byte from being read; Windows does.)
TEST(PlatformFiles, TheLockHasOneHolderWhoseNoteLiesAfterTheLockedByte) {
    TempDir dir;
    DirectoryLock lock;
    ASSERT_EQ(lock.Acquire(dir.Dir(), "command", 0ms), DirectoryLock::Status::Acquired);
    DirectoryLock other;
    EXPECT_EQ(other.Acquire(dir.Dir(), "window", 50ms), DirectoryLock::Status::HeldByOther);
    EXPECT_EQ(other.Holder(), "command " + std::to_string(::GetCurrentProcessId()));
    const HANDLE file = ::CreateFileW(WideText(dir.File("tarvelw.lock")).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char bytes[64] = {};
    DWORD got = 0;
    OVERLAPPED at{};
    at.Offset = 1;
    ASSERT_TRUE(::ReadFile(file, bytes, sizeof bytes, &got, &at));
    ::CloseHandle(file);
    EXPECT_EQ(std::string(bytes, got), "command " + std::to_string(::GetCurrentProcessId()) + "\n");
    lock.Release();
    EXPECT_EQ(std::filesystem::file_size(dir.File("tarvelw.lock")), 0u) << "a released lock leaves an empty file";
    EXPECT_EQ(other.Acquire(dir.Dir(), "window", 0ms), DirectoryLock::Status::Acquired);
}

TEST(PlatformFiles, TemporaryFoldersAreNewAndOfTheirOwn) {
    const auto first = MakeTemporaryFolder("tarvelin-test-"), second = MakeTemporaryFolder("tarvelin-test-");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(*first)));
    EXPECT_TRUE(std::filesystem::is_empty(PathOf(*first)));
    std::filesystem::remove(PathOf(*first));
    std::filesystem::remove(PathOf(*second));
}

// The window's emulator runs in a job, which stands for a process group: it lives while the program or
// any program that it started runs, and ending it ends them all.
TEST(PlatformFiles, AnEmulatorAndWhatItStartsAreWatchedAndEndedAsOne) {
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::string shell = Utf8Text(std::wstring(system)) + "\\cmd.exe";
    const auto endsWithin = [](long long group, std::chrono::seconds limit) {
        for (const auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(50ms))
            if (GroupLeaderEnded(group)) return true;
        return false;
    };

    StartFailure failure;
    const long long ending = StartInProcessGroup({shell, "/c", "exit", "3"}, failure);
    ASSERT_NE(ending, 0) << failure.windowsError;
    EXPECT_TRUE(endsWithin(ending, 20s));

    // A program that starts another that loops for good: it ends only when its job is ended.
    const long long waiting = StartInProcessGroup({shell, "/c", shell + " /c for /l %i in (1,0,2) do rem"}, failure);
    ASSERT_NE(waiting, 0) << failure.windowsError;
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(ProcessGroupAlive(waiting));
    EndProcessGroup(waiting);

    EXPECT_EQ(StartInProcessGroup({"C:\\no such folder\\emulator.exe"}, failure), 0);
    EXPECT_EQ(failure.fault, StartFault::WindowsError);
    EXPECT_NE(failure.windowsError, 0u);
}

#endif

}  // namespace
}  // namespace tarvelin
