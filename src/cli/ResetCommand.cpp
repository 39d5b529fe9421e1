// `tarvelin reset SELECTOR...`: ROMs back to their scanned values, their custom records removed
// ("Reset").
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"

namespace tarvelin {

void AddResetCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("reset", "Drop ROMs' own titles, flags, follow values and exclusions");
    // Filled by the parser and read later by the command body, which shares ownership of it.
    auto choice = std::make_shared<RomChoice>();
    AddRomChoiceOptions(command, *choice);
    command->footer("The ROM gets the values that the scan gives it from its file name and the main database.\n" +
                    ChoiceHelp() +
                    "\n\n"
                    "Examples:\n"
                    "  tarvelin reset 2\n"
                    "  tarvelin reset 1a2b3c4d\n"
                    "  tarvelin reset --all");
    table.Add(command, [&global, choice] {
        // Checked before a session exists, so a bare `reset` or an unknown mark ends as a usage
        // error with no lock taken and no scan run.
        if (const std::string error = RomChoiceUsageError(*choice); !error.empty()) {
            PrintError("reset: " + error);
            return kExitUsage;
        }
        // A lone SELECTOR prints the ROM's panel and leaves both verbs unused. Any other choice
        // prints lines such as "reset  2  Beta.gba", with the dry-run verb in place of the first
        // word under --dry-run.
        return RunRomsCommand(
            global, *choice,
            {.action = "Reset", .verb = "reset", .dryRunVerb = "would be reset", .note = {}, .after = {}},
            ResetChange());
    });
}

}  // namespace tarvelin
