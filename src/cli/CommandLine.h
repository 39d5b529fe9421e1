// What the command line does around the commands: the help's layout, the name of a command as it is
// typed, the closest name to a mistyped one, and how its words name commands and options.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tarvelin {

// The help's layout: the options in one column, their descriptions after it, wrapped at 80 columns.
std::shared_ptr<CLI::Formatter> MakeHelpFormatter();

// A command's name as it is typed after "tarvelin": "list", "splash render"; empty for the program.
std::string CommandPathName(const CLI::App& command);

// The named sub-commands of command, in their order.
std::vector<const CLI::App*> NamedSubcommands(const CLI::App& command);

// The long and short names ("--json", "-v") of command's options and, as they fall through, of the
// commands above it.
std::vector<std::string> OptionNames(const CLI::App& command);

// Of the candidates, the one closest to word when it is close enough to be a slip of the keyboard;
// empty when none is.
std::string ClosestName(const std::string& word, const std::vector<std::string>& candidates);

// " (did you mean 'NAME'?)" for the closest candidate, or nothing.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);

// How far the words after the program name name a command. Global options and their values are
// passed over; the walk stops at a command without sub-commands.
struct CommandWords {
    const CLI::App* command = nullptr;  // the deepest command named; the program itself for none
    std::string unknown;                // the first word that should name a sub-command but names none
    // The first option before it that the command named so far does not have: the word after it
    // may be its value ("--hom gba list"), so this, not the word, is what is wrong.
    std::string unknownOption;
    bool help = false;     // the words start with "help": they name the command to show
    std::size_t next = 0;  // the index of the first word after the command's name
};
CommandWords FindCommandWords(const CLI::App& app, const std::vector<std::string>& words);

// A word that is an option ("-v", "--json", "--mark=bad"), not a value or a command.
bool IsOptionWord(const std::string& word);

// The option that word names for command or, as they fall through, the commands above it, where the
// option is not given with "=VALUE"; null for none.
const CLI::Option* OptionNamed(const CLI::App& command, const std::string& word);

// True when the option that word names takes a value in the next word.
bool TakesValue(const CLI::App& command, const std::string& word);

// The named sub-command of command that word names, or null.
const CLI::App* SubcommandNamed(const CLI::App& command, const std::string& word);

}  // namespace tarvelin
