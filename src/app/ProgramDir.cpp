#include "app/ProgramDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "settings/ProgramFiles.h"

namespace tarvelin {

namespace fs = std::filesystem;

std::string ExecutableDirectory(const char* argv0) {
    std::error_code error;
    fs::path exe = PathOf(RunningExecutablePath());
    if (exe.empty() && argv0 && *argv0) exe = fs::absolute(PathOf(argv0), error);
    if (exe.empty()) return {};
    return WithTrailingSeparator(TextOf(exe.parent_path()));
}

std::string UserConfigDirectory() {
#ifdef _WIN32
    // The roaming application data, as Windows programs keep their settings.
    if (const char* appData = std::getenv("APPDATA"); appData && *appData)
        return WithTrailingSeparator(appData) + "Tarvelin\\";
    return WithTrailingSeparator(TextOf(fs::temp_directory_path())) + "Tarvelin\\";
#endif
    fs::path base;
    // A relative XDG_CONFIG_HOME is to be ignored: it would name another folder in each working
    // directory, and the paths saved there would be relative too.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = PathOf(home) / ".config";
    } else {
        base = TemporaryFolder();
    }
    return WithTrailingSeparator(TextOf(base / "tarvelin"));
}

std::string ChooseProgramDir(const std::string& executableDir) {
    if (!executableDir.empty() && CanOpenForReading(ProgramFilePath(executableDir, ProgramFile::Settings)))
        return executableDir;
#ifdef _WIN32
    // A copy unpacked into a folder of its own keeps its files beside it; one installed where it may
    // not write (Program Files) keeps them in the user's application data.
    if (!executableDir.empty() && CanCreateFilesIn(executableDir)) return executableDir;
#endif
    return UserConfigDirectory();
}

ProgramDirCreation CreateProgramDir(const std::string& dir) {
    ProgramDirCreation creation;
    std::error_code error;
    if (fs::is_directory(PathOf(dir), error)) return creation;
    creation.created = fs::create_directories(PathOf(dir), error);
    if (error || !fs::is_directory(PathOf(dir))) {
        creation.created = false;
        creation.error = "cannot create the program directory " + dir + (error ? ": " + error.message() : "");
    }
    return creation;
}

std::optional<std::string> ProgramDirFromOption(const std::string& home, std::string& error) {
    if (home.empty()) {
        error = "--home is empty; give the program directory, or leave --home out";
        return std::nullopt;
    }
    std::error_code fsError;
    if (!fs::is_directory(PathOf(home), fsError)) {
        error = "--home " + home + " is not a directory" +
                (fs::exists(PathOf(home), fsError) ? "" : "; create it first (mkdir -p " + home + ") or name another");
        return std::nullopt;
    }
    fs::path absolute = fs::absolute(PathOf(home), fsError);
    if (fsError) absolute = PathOf(home);
    std::string dir = WithTrailingSeparator(TextOf(absolute.lexically_normal()));
    // The longest file name that the start-up paths put behind it.
    constexpr std::size_t kLongestName =
        std::max({kStartupMenuRomName.size(), kStartupEmulatorName.size(), kStartupSplashName.size(),
                  FileNameOf(ProgramFile::MainDatabase).size()});
    if (dir.size() + kLongestName > kPathMax) {
        error = "--home " + dir + " is too long: the paths of its files would pass " + std::to_string(kPathMax) +
                " characters";
        return std::nullopt;
    }
    return dir;
}

ProgramDirLock LockProgramDir(DirectoryLock& lock, const std::string& dir, const std::string& role) {
    switch (lock.AcquireWaitingForCommands(dir, role, kProgramDirLockWait)) {
        case DirectoryLock::Status::Acquired: return ProgramDirLock::Locked;
        case DirectoryLock::Status::Unavailable: return ProgramDirLock::Unavailable;
        case DirectoryLock::Status::DirectoryNotWritable: return ProgramDirLock::NotWritable;
        case DirectoryLock::Status::HeldByOther: break;
    }
    return lock.HolderRole() == "window" ? ProgramDirLock::HeldByWindow : ProgramDirLock::HeldByCommand;
}

}  // namespace tarvelin
