// `tarvelin exclude SELECTOR` and `tarvelin include SELECTOR`: leave a ROM out of the menu or take it
// back in ("Exclude Rom"), confirmed into the custom database.
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"

namespace tarvelin {

namespace {

void AddOne(CLI::App& app, const GlobalOptions& global, CommandTable& table, const char* name, const char* description,
            const char* examples, uint32_t excluded) {
    auto* command = app.add_subcommand(name, description);
    auto selector = std::make_shared<std::string>();
    command->add_option("SELECTOR", *selector, kSelectorHelp)->required();
    command->footer(examples);
    table.Add(command, [&global, selector, excluded] {
        return RunRomCommand(global, *selector, [excluded](AppState& state, int index) {
            state.catalogue.entries[index].current.excluded = excluded;
            ConfirmEdits(state, index);
        });
    });
}

}  // namespace

void AddExcludeCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    AddOne(app, global, table, "exclude", "Leave a ROM out of the menu ROM",
           "An excluded ROM stays in the list, marked [ex], and takes no menu number.\n\n"
           "Examples:\n"
           "  tarvelin exclude 4\n"
           "  tarvelin exclude 'Gamma Blocks (U) [b1].nes'",
           1);
    AddOne(app, global, table, "include", "Take an excluded ROM back into the menu ROM",
           "Examples:\n"
           "  tarvelin include 4\n"
           "  tarvelin include 'Gamma Blocks (U) [b1].nes'",
           0);
}

}  // namespace tarvelin
