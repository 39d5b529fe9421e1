// `tarvelin try`: builds the menu ROM into a temporary directory, never to romfile, runs a GBA
// emulator on it, and removes it once the emulator has ended.
#include <cstdio>
#include <cstdlib>

#include "app/TryEmulator.h"
#include "cli/Commands.h"

namespace tarvelin {

namespace {

// Gives the arguments as one line that a shell would split back into them, putting single quotes
// only round those that need it: mgba-qt and "my game.gba" become mgba-qt 'my game.gba'. The line
// is for showing only; RunEmulatorAndWait gets the list itself.
std::string Quoted(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        // An empty argument is not plain, so it shows as '' instead of vanishing between two
        // blanks.
        const bool plain =
            !argument.empty() && argument.find_first_of(" \t\n'\"\\$`;&|<>()*?[]#~") == std::string::npos;
        if (plain) {
            text += argument;
            continue;
        }
        text += '\'';
        // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        for (char c : argument) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

}  // namespace

void AddTryCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("try", "Build the menu ROM to a temporary file and run it in a GBA emulator");
    command->footer(
        "The menu ROM is built as `tarvelin build` builds it, but into a directory of its own under\n"
        "$TMPDIR (else /tmp), never to romfile; the custom database is not saved. The emulator is the\n"
        "tryemulator setting (`tarvelin set tryemulator 'mgba-qt -f %f'`): a program and its\n"
        "arguments, split as a shell splits words but run without one, %f standing for the menu ROM\n"
        "(added last when it is not given). Left empty, it is the first of mgba-qt, mgba and\n"
        "visualboyadvance-m found on PATH or in /usr/games (Debian: apt-get install mgba-qt).\n\n"
        "The emulator runs in a process group of its own, and the menu ROM, with what the emulator\n"
        "saved beside it, is removed once every process of that group has ended: an emulator that\n"
        "hands the file to a child and ends at once is waited for too. SIGTERM, SIGHUP (the terminal\n"
        "closed), Ctrl-C and Ctrl-\\ end the emulator, then remove the directory, then end try by the\n"
        "same signal. A directory left by a try that was killed outright is removed by the next try.\n"
        "Exit status 0 when the emulator ended with 0, 1 when the build failed, no emulator could be\n"
        "run, or it ended with another.\n\n"
        "Examples:\n"
        "  tarvelin try\n"
        "  tarvelin set tryemulator 'mgba-qt --scale 3 %f' && tarvelin try");
    // global is captured by reference, so it must still exist when the handler is called.
    table.Add(command, [&global] {
        Session session(global);
        if (!session.LoadAndScan()) return session.ScanFailed();
        AppState& state = session.state;
        // getenv gives null for an unset variable, and a std::string must not be built from null,
        // so an unset PATH is passed on as an empty one.
        const char* pathVariable = std::getenv("PATH");
        const std::string path = EmulatorSearchPath(pathVariable ? pathVariable : "");
        // The emulator is looked for before anything is built, so that a missing one costs no build.
        const TryCommand probe = ResolveTryCommand(state.config.Text("tryemulator"), "%f", path);
        if (probe.status != TryCommandStatus::Ready) {
            PrintError("try: " + Describe(probe));
            return kExitFailed;
        }
        session.report.ShowStage(JobStage::AddingKtrx);
        const TryBuild tried = RunTryBuild(state, session.report.JobProgress());
        // Applied before the status is looked at, so the state receives the outcome of a failed
        // build too.
        ApplyBuildOutcome(state, tried.build);
        if (tried.build.result.status != BuildStatus::Written) {
            session.ShowJobEnd(TryBuildMessages(tried));
            // This return skips the removal after the emulator's run, so the build is removed
            // here.
            RemoveTryBuild(tried);
            return kExitFailed;
        }
        session.ShowJobEnd(TryBuildMessages(tried));
        // The same setting and search path as for the probe, now with the path of the built file,
        // which was not known then.
        const TryCommand run = ResolveTryCommand(state.config.Text("tryemulator"), tried.file, path);
        std::fprintf(stderr, "Running %s\n", Quoted(run.arguments).c_str());
        // The line has to be out before the emulator starts writing to the same terminal.
        std::fflush(stderr);
        const EmulatorRun ran = RunEmulatorAndWait(run.arguments);
        // Removal comes before the checks below, because each of them can leave the handler.
        RemoveTryBuild(tried);
        // Asked to end meanwhile: the emulator has been ended and the menu ROM removed; the signal
        // ends this process as it would have without them.
        if (ran.endedBy != 0) EndBySignal(ran.endedBy);
        if (!ran.started) {
            PrintError("try: " + run.arguments.front() + " could not be started: " + StartFailureText(ran.failure));
            return kExitFailed;
        }
        // The emulator's own status is only printed: if it ends with 3, the message says 3 and try
        // returns kExitFailed.
        if (ran.exitStatus != 0) {
            PrintError("try: the emulator ended with status " + std::to_string(ran.exitStatus));
            return kExitFailed;
        }
        return kExitOk;
    });
}

}  // namespace tarvelin
