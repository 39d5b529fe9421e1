#include "common/Process.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/Paths.h"

#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <stdlib.h>
#endif

namespace tarvelin {

std::string WindowsCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += argument;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes count only before a quote: there each stands for half of a pair.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

#ifdef _WIN32
ProgramRun RunProgramAndWait(const std::vector<std::string>& arguments) {
    ProgramRun run;
    if (arguments.empty()) {
        run.failure.fault = StartFault::NoCommand;
        return run;
    }
    std::wstring line = WideText(WindowsCommandLine(arguments));
    const std::wstring program = WideText(arguments.front());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program named, not one that a shell would find; the command line is only its arguments.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        run.failure = {StartFault::WindowsError, {}, ::GetLastError()};
        return run;
    }
    run.started = true;
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    run.exitStatus = static_cast<int>(status);
    return run;
}
#endif

std::string RunningExecutablePath() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return Utf8Text(std::wstring_view(path.data(), length));
        path.resize(path.size() * 2);
    }
#elif defined(__linux__)
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
#else
    return {};
#endif
}

std::optional<std::string> MakeTemporaryFolder(const std::string& prefix, int* errorNumber) {
    int error = 0;
    std::optional<std::string> made;
#ifdef _WIN32
    const std::string temporary = TemporaryFolder();
    // A folder that exists already is never taken: creation fails for it.
    std::random_device seed;
    std::mt19937_64 random(seed() ^ ::GetCurrentProcessId());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        const std::string path = temporary + (EndsWithSeparator(temporary) ? "" : "\\") + name;
        if (::CreateDirectoryW(WideText(path).c_str(), nullptr)) {
            made = path;
            error = 0;
        } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            error = ::GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        }
    }
#else
    std::string pattern = WithTrailingSeparator(TemporaryFolder()) + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data())) {
        made = pattern;
    } else {
        error = errno;
    }
#endif
    if (errorNumber) *errorNumber = error;
    return made;
}

}  // namespace tarvelin
