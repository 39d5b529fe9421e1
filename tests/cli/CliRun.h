// Runs the built `tarvelin` as a user would, with no standard input, and collects its exit status,
// standard output and standard error; and the fixture folder that the command-line tests share.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/DatabaseTexts.h"
#include "support/RomFixtures.h"

extern char** environ;

namespace tarvelin::testing {

struct RunResult {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out, err;
};

// Runs executable with args in workDir (the test's own directory when empty).
inline RunResult RunProgram(const std::string& executable, const std::vector<std::string>& args,
                            const std::filesystem::path& workDir = {}) {
    TempDir capture;
    const std::string outPath = capture.File("out"), errPath = capture.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    RunResult result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    return result;
}

// Every regular file under dir with its bytes, by path relative to dir.
inline std::map<std::string, Bytes> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir))
        if (item.is_regular_file())
            files[std::filesystem::relative(item.path(), dir).string()] = ReadBytes(item.path().string());
    return files;
}

// The Windows program, tarvelin.exe, and the script that starts it under Wine, when the Windows test
// run names them (scripts/windows-tests.sh): the command line's tests then run it in place of
// build/tarvelin.
struct WindowsProgram {
    std::string exe, wine;
};

inline std::optional<WindowsProgram> WindowsProgramUnderTest() {
    const char* exe = std::getenv("TARVELIN_WINDOWS_EXECUTABLE");
    const char* wine = std::getenv("TARVELIN_WINE_RUN");
    if (!exe || !*exe || !wine || !*wine) return std::nullopt;
    return WindowsProgram{exe, wine};
}

// A Linux path as the Windows program under Wine spells it: drive Z: is the root, "\" the separator.
inline std::string WineSpelling(const std::string& path) {
    std::string spelt = "Z:" + path;
    for (char& c : spelt)
        if (c == '/') c = '\\';
    return spelt;
}

// Every spelling of prefix in text (plain, and escaped as JSON writes it) put back as the Linux path,
// with "/" between the folders of the rest of that path (to the end of its line or of its JSON string,
// or to the next such path), so that the tests' expected texts serve both programs.
inline std::string WithLinuxSpelling(std::string text, const std::string& prefix) {
    const std::string plain = WineSpelling(prefix);
    std::string json = plain;
    for (std::size_t at = 0; (at = json.find('\\', at)) != std::string::npos; at += 2) json.insert(at, 1, '\\');
    for (const bool escaped : {true, false}) {
        const std::string& spelt = escaped ? json : plain;
        for (std::size_t at; (at = text.find(spelt)) != std::string::npos;) {
            text.replace(at, spelt.size(), prefix);
            const std::size_t end =
                std::min({text.find(escaped ? '"' : '\n', at), text.find(spelt, at + prefix.size()), text.size()});
            std::string rest = text.substr(at + prefix.size(), end - at - prefix.size());
            for (std::size_t slash; (slash = rest.find(escaped ? "\\\\" : "\\")) != std::string::npos;)
                rest.replace(slash, escaped ? 2 : 1, "/");
            text.replace(at + prefix.size(), end - at - prefix.size(), rest);
        }
    }
    return text;
}

// A program directory in a fresh temporary folder; Run passes it as --home, and gives the program a
// cache directory of its own (XDG_CACHE_HOME), so that no run reads another's scan cache.
class CliFolder {
public:
    const TempDir dir;
    const TempDir cacheHome;

    std::string Home() const { return dir.Dir(); }
    std::string File(const std::string& name) const { return dir.File(name); }
    void Write(const std::string& name, const Bytes& bytes) const { WriteBytes(dir.File(name), bytes); }
    void WriteText(const std::string& name, const std::string& text) const { Write(name, TextBytes(text)); }
    std::string Text(const std::string& name) const { return ReadText(dir.File(name)); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.File(name)); }

    RunResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--home", Home()});
        ::setenv("XDG_CACHE_HOME", cacheHome.Path().c_str(), 1);
        if (const auto windows = WindowsProgramUnderTest()) {
            args.insert(args.begin(), windows->exe);
            RunResult result = RunProgram(windows->wine, args, dir.Path());
            result.out = WithLinuxSpelling(result.out, Home());
            result.err = WithLinuxSpelling(result.err, Home());
            return result;
        }
        return RunProgram(TARVELIN_EXECUTABLE, args, dir.Path());
    }
};

// Runs the program in folder and checks that the run left every file there as it was. The empty
// lock file that a changing command leaves (tarvelw.lock) holds nothing and does not count.
inline RunResult RunChangingNothing(const CliFolder& folder, const std::vector<std::string>& args) {
    auto before = Snapshot(folder.dir.Path());
    RunResult result = folder.Run(args);
    auto after = Snapshot(folder.dir.Path());
    before.erase("tarvelw.lock");
    if (after.count("tarvelw.lock")) {
        EXPECT_EQ(after["tarvelw.lock"], Bytes{});
    }
    after.erase("tarvelw.lock");
    EXPECT_EQ(after, before);
    return result;
}

// The CRC key of an image: "%08x" of the CRC-32 after its 16-byte header.
inline std::string KeyOf(const Bytes& image) {
    char key[9];
    std::snprintf(key, sizeof key, "%08x", ZlibCrc(image, 16));
    return key;
}

}  // namespace tarvelin::testing
