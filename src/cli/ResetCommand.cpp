// `tarvelin reset SELECTOR`: a ROM back to its scanned values, its custom record removed ("Reset").
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"

namespace tarvelin {

void AddResetCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("reset", "Drop a ROM's own title, flags, follow value and exclusion");
    auto selector = std::make_shared<std::string>();
    command->add_option("SELECTOR", *selector, kSelectorHelp)->required();
    command->footer(
        "The ROM gets the values that the scan gives it from its file name and the main database.\n\n"
        "Examples:\n"
        "  tarvelin reset 2\n"
        "  tarvelin reset 1a2b3c4d");
    table.Add(command, [&global, selector] {
        return RunRomCommand(global, *selector, [](AppState& state, int index) { ResetToDefaults(state, index); });
    });
}

}  // namespace tarvelin
