// The sub-commands. Each file adds one (or a pair) to the application and registers what runs when it
// was given; Main.cpp parses the command line and runs the one that was chosen.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/Session.h"

namespace tarvelin {

// The chosen sub-command's work; returns the exit status.
using CommandRun = std::function<int()>;

struct CommandTable {
    std::vector<std::pair<CLI::App*, CommandRun>> commands;

    void Add(CLI::App* command, CommandRun run) { commands.emplace_back(command, std::move(run)); }
};

void AddListCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddBuildCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddOptionsCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddSetCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddMappersCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddRomCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddRenameCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddFlagsCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddFollowCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddExcludeCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddResetCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddClearCustomCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddSplashCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddImportDatCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddMoveCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddOrderCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddMenuRomCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddDedupeCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddUndoCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddCacheCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table);
void AddTryCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table);

// --cart-size SIZE on a command, into text (checked as it is parsed); ApplyCartSize puts a given size
// into the state after the start-up load, in place of the one kept in tarvelw.cfg.
void AddCartSizeOption(CLI::App* command, std::string& text);

// -q, --quiet on a command that saves: what it would print on standard output, and its news on
// standard error, is not printed; errors and warnings still are. Read before the command runs
// (QuietAsked).
void AddQuietFlag(CLI::App* command);
// Whether the command that runs was given --quiet; words are a command's own words as typed, for one
// that reads them itself (`flags`, which takes --quiet alone before any "--").
bool QuietAsked(const CLI::App& command, const std::vector<std::string>& words);
void ApplyCartSize(const std::string& text, AppState& state);

}  // namespace tarvelin
