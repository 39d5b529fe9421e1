#include "cli/Session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/InstalledPaths.h"
#include "app/Jobs.h"
#include "app/Messages.h"
#include "app/ProgramDir.h"
#include "app/Saves.h"
#include "app/ScanCacheFiles.h"
#include "app/ScanReport.h"
#include "app/SplitBuild.h"
#include "common/Console.h"
#include "common/Paths.h"
#include "common/Texts.h"

namespace tarvelin {

// A given home directory wins outright; the executable's location is looked at only without one.
std::string ProgramDirFor(const GlobalOptions& options) {
    if (!options.home.empty()) return options.home;
    return ChooseProgramDir(ExecutableDirectory(options.argv0.c_str()));
}

Session::Session(const GlobalOptions& options)
    : state(AppState::ForProgramDir(ProgramDirFor(options), CopyKindOf(ProgramDirFor(options), !options.home.empty()))),
      report(stderr, options.verbose, IsTerminal(stderr)), verbose_(options.verbose) {
    // The hints name the paths as the settings hold them when the message is shown.
    report.SetHint(
        [this](const Message& message) { return CommandLineHint(message, state.settings, state.programDir); });
    state.scanCacheDir = UserCacheDirectory();
    state.scanCacheReadsAnew = options.noCache;
    report.SetQuiet(options.quiet);
}

bool Session::LockForChanges() {
    const std::string& dir = state.programDir;
    // The first command that saves makes the folder of an installed copy.
    const ProgramDirCreation creation = CreateProgramDir(dir);
    if (!creation.error.empty()) {
        PrintError(creation.error);
        return false;
    }
    if (creation.created)
        std::fprintf(stderr, "tarvelin: created %s for the settings and your ROMs' own settings\n",
                     PrintableText(dir).c_str());
    switch (LockProgramDir(lock_, dir, "command")) {
        case ProgramDirLock::Locked:
            locked_ = true;
            FinishInterruptedWork();
            return true;
        case ProgramDirLock::Unavailable:
            PrintError("cannot lock the program directory: " + LockProblemText(lock_.Problem()) +
                       "; remove or repair it, then run the command again");
            return false;
        case ProgramDirLock::NotWritable:
            PrintError(DirectoryNotWritableText(dir, lock_.Problem().systemError));
            return false;
        case ProgramDirLock::HeldByWindow:
            PrintError("the Tarvelin window has " + dir + " open; close it, then run the command again");
            return false;
        case ProgramDirLock::HeldByCommand:
            PrintError(dir + " is in use by another tarvelin command (" + lock_.Holder() +
                       "), which has not finished within " + std::to_string(kProgramDirLockWait.count()) + " seconds");
            return false;
    }
    return false;
}

bool Session::LockToScan() {
    std::error_code error;
    if (state.copyKind == CopyKind::Installed && !std::filesystem::is_directory(PathOf(state.programDir), error)) {
        noRomFolder_ = true;
        PrintError(NoRomFolderYetText());
        return false;
    }
    return LockForChanges();
}

void Session::FinishInterruptedWork() {
    const std::string record = SplitRecordPath(state.programDir);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(PathOf(record), error))) return;
    if (locked_) {
        report.Show(FinishInterruptedSplitBuild(state.programDir));
        return;
    }
    // A command that only looks holds no lock; for this it takes one, if nobody else holds it: a
    // holder that is at work on the set ends it itself.
    DirectoryLock lock;
    if (lock.Acquire(state.programDir, "command", std::chrono::milliseconds(0)) != DirectoryLock::Status::Acquired)
        return;
    report.Show(FinishInterruptedSplitBuild(state.programDir));
}

void Session::LoadSettings() {
    if (!locked_) FinishInterruptedWork();
    report.ShowStage(JobStage::LoadingSettings);
    RunLoadSettings(state);
    report.EndJob();
}

bool Session::LoadAndScan() {
    LoadSettings();
    return Scan();
}

bool Session::Scan() {
    report.ShowStage(JobStage::LoadingPath);
    const ScanOutcome scan = RunScan(state, report.JobProgress());
    ShowJobEnd(scan.messages);
    noRomFolder_ = scan.noRomFolder;
    if (noRomFolder_) PrintError(NoRomFolderYetText());
    const bool listed = scan.listed;
    if (verbose_ && !state.notTaken.empty()) {
        std::fprintf(stderr, "%zu %s not taken:\n", state.notTaken.size(),
                     state.notTaken.size() == 1 ? "file was" : "files were");
        for (const NotTakenFile& file : state.notTaken)
            std::fprintf(stderr, "  %s\n", PrintableText(file.name + ": " + NotTakenText(file)).c_str());
    }
    return listed;
}

// The messages are shown while the job is still open, and only then is it ended.
void Session::ShowJobEnd(const std::vector<Message>& messages) {
    report.Show(messages);
    report.EndJob();
}

// Messages are shown whatever the outcome, so a save that succeeded can still carry a warning.
bool Session::Saved(const SaveOutcome& outcome) {
    report.Show(outcome.messages);
    return outcome.saved;
}

namespace {

// A local static is built on first use, so the name can be read before it is set and is then
// empty.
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
    // The text may hold paths and words as they were typed: their controls are shown, never sent to
    // the terminal, apart from the line breaks between the lines of a message that has several (a
    // name in such a line is shown by whoever puts it there). What is shown already stays as it is.
    std::string shown;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        if (from > 0) shown += '\n';
        shown += PrintableText(std::string_view(text).substr(from, end - from));
        from = end + 1;
    }
    std::fprintf(stderr, "tarvelin: %s%s%s\n", named ? "" : name.c_str(), named ? "" : ": ", shown.c_str());
    std::fflush(stderr);
}

}  // namespace tarvelin
