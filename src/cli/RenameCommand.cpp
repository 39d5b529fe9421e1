// `tarvelin rename SELECTOR TITLE`: a ROM's menu title, confirmed into the custom database as the info
// panel's "OK" confirms it.
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "common/Texts.h"

namespace tarvelin {

void AddRenameCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("rename", "Give a ROM its own menu title");
    auto selector = std::make_shared<std::string>();
    auto title = std::make_shared<std::string>();
    command->add_option("SELECTOR", *selector, kSelectorHelp)->required();
    command->add_option("TITLE", *title, "The menu title; a longer one keeps its first 31 characters")->required();
    command->footer(
        "The title is kept in tarvelw.cdb and shown in the menu as it stands (it is not cleaned). A title\n"
        "equal to the scanned one leaves no custom record. `tarvelin reset` goes back to the scanned\n"
        "values.\n\n"
        "Examples:\n"
        "  tarvelin rename 2 'Beta Racer'\n"
        "  tarvelin rename 'Delta Force (J).zip' 'Delta Force JP'");
    table.Add(command, [&global, selector, title] {
        if (title->find_first_of("\r\n") != std::string::npos) {
            PrintError("rename: a menu title is one line; it cannot hold a line break");
            return kExitUsage;
        }
        return RunRomCommand(global, *selector, [&title](AppState& state, int index) {
            state.catalogue.entries[index].current.title = FirstChars(*title, kTitleMax);
            ConfirmEdits(state, index);
        });
    });
}

}  // namespace tarvelin
