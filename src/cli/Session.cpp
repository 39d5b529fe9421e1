#include "cli/Session.h"

#include <cstdio>

#include "app/JobRunner.h"
#include "app/Jobs.h"
#include "app/Messages.h"
#include "app/ProgramDir.h"
#include "app/ScanCacheFiles.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tarvelin {

namespace {

bool StandardErrorIsTerminal() {
#ifndef _WIN32
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

}  // namespace

std::string ProgramDirFor(const GlobalOptions& options) {
    if (!options.home.empty()) return options.home;
    return ChooseProgramDir(ExecutableDirectory(options.argv0.c_str()));
}

Session::Session(const GlobalOptions& options)
    : state(AppState::ForProgramDir(ProgramDirFor(options))),
      report(stderr, options.verbose, StandardErrorIsTerminal()), verbose_(options.verbose) {
    // The hints name the paths as the settings hold them when the message is shown.
    report.SetHint([this](const std::string& text) { return CommandLineHint(text, state.settings, state.programDir); });
    if (!options.noCache) state.scanCacheDir = UserCacheDirectory();
}

bool Session::RunJob(const std::function<bool()>& job) {
    bool result = false;
    JobRunner runner;
    runner.Start([&] { result = job(); });
    runner.Wait();
    return result;
}

bool Session::LockForChanges() {
    using namespace std::chrono_literals;
    constexpr auto kWait = 30s;
    const std::string& dir = state.programDir;
    // The first command that saves makes the folder of an installed copy.
    const ProgramDirCreation creation = CreateProgramDir(dir);
    if (!creation.error.empty()) {
        PrintError(creation.error);
        return false;
    }
    if (creation.created)
        std::fprintf(stderr, "tarvelin: created %s for the settings and your ROMs' own settings\n", dir.c_str());
    // The window writes its settings at closing: waiting for it would not help, and going on would
    // lose this command's change then.
    const auto status = lock_.AcquireWaitingForCommands(dir, "command", kWait);
    if (status == DirectoryLock::Status::Acquired) return true;
    if (status == DirectoryLock::Status::Unavailable) {
        PrintError("cannot lock the program directory: " + lock_.Problem() +
                   "; remove or repair it, then run the command again");
    } else if (lock_.HolderRole() == "window") {
        PrintError("the Tarvelin window has " + dir + " open; close it, then run the command again");
    } else {
        PrintError(dir + " is in use by another tarvelin command (" + lock_.Holder() +
                   "), which has not finished within 30 seconds");
    }
    return false;
}

void Session::LoadSettings() {
    RunJob([this] {
        LoadSettingsWorker(state, report);
        return true;
    });
}

bool Session::LoadAndScan() {
    LoadSettings();
    const bool listed = RunJob([this] { return LoadPathWorker(state, report); });
    if (verbose_ && !state.notTaken.empty()) {
        std::fprintf(stderr, "%zu %s not taken:\n", state.notTaken.size(),
                     state.notTaken.size() == 1 ? "file was" : "files were");
        for (const NotTakenFile& file : state.notTaken)
            std::fprintf(stderr, "  %s: %s\n", file.name.c_str(), NotTakenText(file).c_str());
    }
    return listed;
}

namespace {

std::string& CommandNameHolder() {
    static std::string name;
    return name;
}

}  // namespace

void SetCommandName(const std::string& name) { CommandNameHolder() = name; }

const std::string& CommandName() { return CommandNameHolder(); }

void PrintError(const std::string& text) {
    const std::string& name = CommandName();
    const bool named = name.empty() || text.rfind(name + ": ", 0) == 0;
    std::fprintf(stderr, "tarvelin: %s%s%s\n", named ? "" : name.c_str(), named ? "" : ": ", text.c_str());
    std::fflush(stderr);
}

}  // namespace tarvelin
