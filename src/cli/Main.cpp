// The command line `tarvelin`: the global options, the sub-commands, and the exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/ProgramDir.h"
#include "cli/Commands.h"
#include "common/ReplacingFile.h"
#include "common/Version.h"

namespace {

constexpr const char* kOverview =
    "Tarvelin builds a GBA menu ROM from a folder of NES ROMs (.nes files and .zip archives).\n"
    "The settings (tarvelw.ini), the main database (tarvelw.mdb) and your own per-ROM settings\n"
    "(tarvelw.cdb) live in the program directory: --home DIR, else the directory of this program when\n"
    "it can be written, else $XDG_CONFIG_HOME/tarvelin/.";

constexpr const char* kExamples =
    "Exit status: 0 done, 1 failed (after its message), 2 wrong usage.\n\n"
    "Examples:\n"
    "  tarvelin --home ~/gba set rompath ~/roms/nes\n"
    "  tarvelin --home ~/gba list\n"
    "  tarvelin --home ~/gba rename 2 'Beta Racer'\n"
    "  tarvelin --home ~/gba build\n"
    "Run `tarvelin COMMAND --help` for the options and examples of each command.";

// The commands print with C's stdio, CLI11 its help and version through std::cout, which writes
// through to stdout. A failed write shows only at the flush, or, when an earlier flush already failed,
// in the streams' error state; either way the output is incomplete and the command did not do its
// job, whatever it returned.
int WithStandardOutputFlushed(int status) {
    int error = errno;  // the reason of an earlier failed write, when nothing has failed since
    if (!std::cout.flush()) error = errno;
    if (std::fflush(stdout) != 0) error = errno;
    if (std::cout.good() && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "tarvelin: unable to write to standard output: %s\n", std::strerror(error != 0 ? error : EIO));
    return tarvelin::kExitFailed;
}

int Run(int argc, char** argv) {
    using namespace tarvelin;
    GlobalOptions global;
    global.argv0 = argc > 0 ? argv[0] : "";

    CLI::App app(kOverview, "tarvelin");
    app.footer(kExamples);
    app.set_version_flag("--version", std::string("tarvelin ") + kVersion);
    CLI::Option* home =
        app.add_option("--home", global.home, "The program directory: its tarvelw.ini, databases and default paths")
            ->type_name("DIR");
    app.add_flag("-v,--verbose", global.verbose, "Show each job's status on standard error");
    app.require_subcommand(1);
    app.fallthrough();

    CommandTable table;
    AddListCommand(app, global, table);
    AddBuildCommand(app, global, table);
    AddOptionsCommand(app, global, table);
    AddSetCommand(app, global, table);
    AddMappersCommand(app, global, table);
    AddRomCommand(app, global, table);
    AddRenameCommand(app, global, table);
    AddFlagsCommand(app, global, table);
    AddFollowCommand(app, global, table);
    AddExcludeCommands(app, global, table);
    AddResetCommand(app, global, table);
    AddMoveCommand(app, global, table);
    AddOrderCommand(app, global, table);
    AddClearCustomCommand(app, global, table);
    AddSplashCommands(app, global, table);
    AddImportDatCommand(app, global, table);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }
    // An empty --home (an unset variable) must not fall back to another directory and write there.
    if (home->count() > 0) {
        std::string error;
        const auto programDir = ProgramDirFromOption(global.home, error);
        if (!programDir) {
            PrintError(error);
            return kExitUsage;
        }
        global.home = *programDir;
    }
    for (const auto& [command, run] : table.commands)
        if (command->parsed()) return run();
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // A build or save cut short by a signal leaves no temporary file beside the file it was replacing.
    tarvelin::InstallTemporaryFileCleanup();
    return WithStandardOutputFlushed(Run(argc, argv));
}
