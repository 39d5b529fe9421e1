// The command line `tarvelin`: the global options, the sub-commands, and the exit status.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "app/InstalledPaths.h"
#include "app/ProgramDir.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Completion.h"
#include "common/Console.h"
#include "common/TemporaryFileCleanup.h"
#include "common/Version.h"

namespace {

constexpr const char* kOverview =
    "Tarvelin builds a GBA menu ROM from a folder of NES ROMs (.nes files, .zip and .7z archives).\n"
    "The settings (tarvelw.ini), the main database (tarvelw.mdb) and your own per-ROM settings\n"
    "(tarvelw.cdb) live in the program directory: --home DIR, else the directory of this program when\n"
    "it holds a tarvelw.ini (a portable copy), else $XDG_CONFIG_HOME/tarvelin/, which the first\n"
    "command that saves creates. What a scan found in each ROM file is kept in $XDG_CACHE_HOME/tarvelin/\n"
    "(else ~/.cache/tarvelin/), so that a file that has not changed is not read again: --no-cache reads\n"
    "them all, `tarvelin cache clear` empties it.";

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
    tarvelin::PrintError(std::string("unable to write to standard output: ") + std::strerror(error != 0 ? error : EIO));
    return tarvelin::kExitFailed;
}

// The first unknown option or unexpected word that the parser left over; false when it left none.
bool PrintLeftOver(const CLI::App& app, const CLI::App& command) {
    const std::vector<std::string> left = app.remaining(true);
    if (left.empty()) return false;
    const std::string& word = left.front();
    if (word.size() > 1 && word[0] == '-') {
        const std::string name = word.substr(0, word.find('='));
        tarvelin::PrintError("unknown option '" + name + "'" +
                             tarvelin::DidYouMean(name, tarvelin::OptionNames(command)));
    } else {
        tarvelin::PrintError("unexpected argument '" + word + "'");
    }
    return true;
}

// A command's help, with its usage line naming it as it is typed.
std::string HelpText(const CLI::App& command) {
    const CLI::App* parent = command.get_parent();
    if (parent == nullptr) return command.help();
    const std::string above = tarvelin::CommandPathName(*parent);
    return command.help(above.empty() ? "tarvelin" : "tarvelin " + above);
}

// The deepest command that the parser reached.
const CLI::App& ParsedCommand(const CLI::App& app) {
    const CLI::App* command = &app;
    while (!command->get_subcommands().empty()) command = command->get_subcommands().front();
    return *command;
}

// `tarvelin help [COMMAND...]`: the help of the command that the words name, on standard output.
int ShowHelp(const CLI::App& app, const std::vector<std::string>& words) {
    const CLI::App* command = &app;
    bool afterHelp = false;
    bool askedForHelp = false;  // `help --help`: the help command's own
    for (const std::string& word : words) {
        if (afterHelp && (word == "-h" || word == "--help")) askedForHelp = true;
        if (word.empty() || word[0] == '-') continue;
        if (!afterHelp) {
            afterHelp = word == "help";
            continue;
        }
        const auto subs = tarvelin::NamedSubcommands(*command);
        std::vector<std::string> names;
        const CLI::App* next = nullptr;
        for (const CLI::App* sub : subs) {
            names.push_back(sub->get_name());
            if (sub->check_name(word)) next = sub;
        }
        if (next == nullptr) {
            tarvelin::SetCommandName(tarvelin::CommandPathName(*command));
            tarvelin::PrintError("unknown command '" + word + "'" + tarvelin::DidYouMean(word, names));
            return tarvelin::kExitUsage;
        }
        command = next;
    }
    if (command == &app && askedForHelp) command = app.get_subcommand("help");
    std::cout << HelpText(*command);
    return tarvelin::kExitOk;
}

// `tarvelin __complete WORD... -- CURRENT`: the words that complete CURRENT, for the bash completion.
// The last "--" parts the words from CURRENT, since the words may hold one of their own (`flags`).
int Complete(const CLI::App& app, const std::vector<std::string>& words, const std::string& argv0) {
    std::vector<std::string> before(words.begin() + 1, words.end());
    std::string current;
    // CURRENT may be "--" itself (`build --<TAB>`): the "--" before the last word parts them first.
    if (before.size() >= 2 && before[before.size() - 2] == "--") {
        current = before.back();
        before.resize(before.size() - 2);
    } else if (!before.empty() && before.back() == "--") {
        before.pop_back();
    }
    // The ROM folder of the program directory that the words name, as the command would find it.
    const tarvelin::RomNamesSource romNames = [&argv0](const std::vector<std::string>& words) {
        tarvelin::GlobalOptions options;
        options.argv0 = argv0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == "--home" && i + 1 < words.size()) options.home = words[i + 1];
            if (words[i].starts_with("--home=")) options.home = words[i].substr(7);
        }
        std::string error;
        if (!options.home.empty()) {
            const auto dir = tarvelin::ProgramDirFromOption(options.home, error);
            if (!dir) return std::vector<std::string>{};
            options.home = *dir;
        }
        const std::string programDir = tarvelin::ProgramDirFor(options);
        return tarvelin::RomFileNamesOf(programDir, tarvelin::CopyKindOf(programDir, !options.home.empty()));
    };
    for (const std::string& completion : tarvelin::Completions(app, before, current, romNames))
        std::printf("%s\n", completion.c_str());
    return tarvelin::kExitOk;
}

// A word where a command should be that names none: the option before it when one was mistyped
// ("--hom gba list"), else the word.
int PrintUnknownWord(const tarvelin::CommandWords& named) {
    using namespace tarvelin;
    SetCommandName(CommandPathName(*named.command));
    if (!named.unknownOption.empty()) {
        PrintError("unknown option '" + named.unknownOption + "'" +
                   DidYouMean(named.unknownOption, OptionNames(*named.command)));
        return kExitUsage;
    }
    std::vector<std::string> names;
    for (const CLI::App* sub : NamedSubcommands(*named.command)) names.push_back(sub->get_name());
    PrintError("unknown command '" + named.unknown + "'" + DidYouMean(named.unknown, names));
    return kExitUsage;
}

// -h or --help among a command's own words, before any "--".
bool AsksForHelp(const std::vector<std::string>& words) {
    const auto dash = std::find(words.begin(), words.end(), "--");
    return std::find_if(words.begin(), dash,
                        [](const std::string& word) { return word == "-h" || word == "--help"; }) != dash;
}

// The global options, every command, and "help", which is answered before the parser runs, so that
// it takes any command's name as its word (helpWords).
void DefineCommands(CLI::App& app, tarvelin::GlobalOptions& global, tarvelin::CommandTable& table,
                    std::vector<std::string>& helpWords) {
    using namespace tarvelin;
    // Every command takes the layout from here, so it is set before they are added.
    app.formatter(MakeHelpFormatter());
    // Options are "--name" and "-n" on every system: on Windows, "/name" is a path from the root of the
    // drive, never an option.
    app.allow_windows_style_options(false);
    app.footer(kExamples);
    app.set_version_flag("--version", std::string("tarvelin ") + kVersion);
    app.add_option("--home", global.home, "The program directory: its tarvelw.ini, databases and default paths")
        ->type_name("DIR");
    app.add_flag("-v,--verbose", global.verbose, "Show each job's status on standard error");
    app.add_flag("--no-cache", global.noCache,
                 "Read every ROM file, taking nothing from the scan cache; what is read replaces what it held");
    app.require_subcommand(1);
    app.fallthrough();

    for (const auto add :
         {AddListCommand,  AddBuildCommand,   AddOptionsCommand,   AddSetCommand,      AddMappersCommand,
          AddRomCommand,   AddRenameCommand,  AddFlagsCommand,     AddFollowCommand,   AddExcludeCommands,
          AddResetCommand, AddMoveCommand,    AddOrderCommand,     AddDedupeCommand,   AddClearCustomCommand,
          AddUndoCommands, AddSplashCommands, AddImportDatCommand, AddMenuRomCommands, AddCacheCommands,
          AddTryCommand})
        add(app, global, table);
    CLI::App* help = app.add_subcommand("help", "Show the help of tarvelin, or of the command named");
    help->add_option("COMMAND", helpWords, "The command, e.g. list or splash import");
    help->footer(
        "The same help as `tarvelin COMMAND --help`, on standard output.\n\n"
        "Examples:\n"
        "  tarvelin help\n"
        "  tarvelin help build\n"
        "  tarvelin help splash import");

    // The list of commands is headed "Commands", as the usage line names them.
    for (CLI::App* command : app.get_subcommands({})) {
        command->group("Commands");
        for (CLI::App* sub : command->get_subcommands({})) sub->group("Commands");
    }
}

// Parses the words of the command that named found. Nothing when a command is to run; else the exit
// status of what was done instead (a help text, a version, an error).
std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& words, const tarvelin::CommandWords& named,
                         tarvelin::GlobalOptions& global) {
    using namespace tarvelin;
    // A command that reads its own words gets them as typed, and the parser the words before them.
    std::vector<std::string> parsed(words.rbegin(), words.rend());
    if (named.command != &app && named.command->get_prefix_command()) {
        global.commandWords.assign(words.begin() + static_cast<std::ptrdiff_t>(named.next), words.end());
        if (AsksForHelp(global.commandWords)) {
            std::cout << HelpText(*named.command);
            return kExitOk;
        }
        parsed.assign(words.rend() - static_cast<std::ptrdiff_t>(named.next), words.rend());
    }
    try {
        app.parse(parsed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One form for every error: "tarvelin: COMMAND: ...", without the parser's own "Run with --help".
        const CLI::App& command = ParsedCommand(app);
        SetCommandName(CommandPathName(command));
        if (PrintLeftOver(app, command)) return kExitUsage;
        if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && !NamedSubcommands(command).empty() &&
            command.get_subcommands().empty()) {
            // No command: what there is to choose from.
            std::cerr << HelpText(command);
            return kExitUsage;
        }
        PrintError(e.what());
        return kExitUsage;
    }
    return std::nullopt;
}

// Runs the command that was parsed, in the program directory that --home names.
int Dispatch(const CLI::App& app, const tarvelin::CommandTable& table, tarvelin::GlobalOptions& global) {
    using namespace tarvelin;
    for (const auto& [command, run] : table.commands)
        if (command->parsed()) SetCommandName(CommandPathName(*command));
    // An empty --home (an unset variable) must not fall back to another directory and write there.
    if (app.get_option("--home")->count() > 0) {
        std::string error;
        const auto programDir = ProgramDirFromOption(global.home, error);
        if (!programDir) {
            PrintError(error);
            return kExitUsage;
        }
        global.home = *programDir;
    }
    for (const auto& [command, run] : table.commands) {
        if (!command->parsed()) continue;
        global.quiet = QuietAsked(*command, global.commandWords);
        if (global.quiet) (void)SilenceStandardOutput();
        return run();
    }
    return kExitUsage;
}

int Run(int argc, char** argv) {
    using namespace tarvelin;
    GlobalOptions global;
    global.argv0 = argc > 0 ? argv[0] : "";
    CLI::App app(kOverview, "tarvelin");
    CommandTable table;
    std::vector<std::string> helpWords;
    DefineCommands(app, global, table, helpWords);

    // Completion and help come before the parser, which would take their words for a command's.
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!words.empty() && words.front() == "__complete") return Complete(app, words, global.argv0);
    const CommandWords named = FindCommandWords(app, words);
    if (named.help) return ShowHelp(app, words);
    if (!named.unknown.empty()) return PrintUnknownWord(named);
    if (const std::optional<int> status = Parse(app, words, named, global)) return *status;
    return Dispatch(app, table, global);
}

}  // namespace

int main(int argc, char** argv) {
    // A build or save cut short by a signal leaves no temporary file beside the file it was replacing.
    tarvelin::InstallTemporaryFileCleanup();
    tarvelin::PrepareConsoleOutput();
    return WithStandardOutputFlushed(Run(argc, argv));
}
