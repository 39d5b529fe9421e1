// `tarvelin exclude SELECTOR...` and `tarvelin include SELECTOR...`: leave ROMs out of the menu or take
// them back in ("Exclude Rom"), confirmed into the custom database.
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"

namespace tarvelin {

namespace {

void AddOne(CLI::App& app, const GlobalOptions& global, CommandTable& table, const char* name, const char* description,
            const std::string& footer, const char* action, const char* verb, uint32_t excluded) {
    auto* command = app.add_subcommand(name, description);
    auto choice = std::make_shared<RomChoice>();
    AddRomChoiceOptions(command, *choice);
    command->footer(footer);
    table.Add(command, [&global, choice, name, action, verb, excluded] {
        if (const std::string error = RomChoiceUsageError(*choice); !error.empty()) {
            PrintError(std::string(name) + ": " + error);
            return kExitUsage;
        }
        const RomsRunTexts texts{
            .action = action, .verb = verb, .dryRunVerb = std::string("would be ") + verb, .note = {}, .after = {}};
        // One ROM or many, a line for each ROM that changed: the ROM's seventeen values say no more.
        return RunChosenRomsCommand(
            global, [choice](const AppState& state) { return SelectRoms(state.catalogue, *choice); }, texts,
            choice->dryRun, ExcludeChange(excluded != 0));
    });
}

}  // namespace

// Both commands take the same ROM choices, so their footers share ChoiceHelp, and an include can
// name its ROMs just as the exclude it undoes did.
void AddExcludeCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    AddOne(app, global, table, "exclude", "Leave ROMs out of the menu ROM",
           "An excluded ROM stays in the list, marked [ex], and takes no menu number.\n" + ChoiceHelp() +
               "\n\n"
               "Examples:\n"
               "  tarvelin exclude 4\n"
               "  tarvelin exclude 'Gamma Blocks (U) [b1].nes'\n"
               "  tarvelin exclude 3 5 7\n"
               "  tarvelin exclude --mark bad,ovr\n"
               "  tarvelin exclude --match '*(J)*'",
           "Exclude", "excluded", 1);
    AddOne(app, global, table, "include", "Take excluded ROMs back into the menu ROM",
           ChoiceHelp() +
               "\n\n"
               "Examples:\n"
               "  tarvelin include 4\n"
               "  tarvelin include 'Gamma Blocks (U) [b1].nes'\n"
               "  tarvelin include --all",
           "Include", "included", 0);
}

}  // namespace tarvelin
