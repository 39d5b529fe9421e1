// `tarvelin follow SELECTOR N`: a ROM's follow value: the sprite number to follow, or the memory value
// when "Follow Memory (32)" is on.
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "common/Texts.h"

namespace tarvelin {

// Registers the subcommand and, when it is chosen, turns N into a number and stores it as the
// current follow value of the ROM that SELECTOR names. The parser fills the shared strings only
// after this function has returned, so the callback holds them by shared_ptr; global is captured
// by reference and must outlive the table. N is checked before RunRomCommand is called, so a bad
// number ends with the usage status before any ROM is looked up.
void AddFollowCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("follow", "Set a ROM's follow value (sprite number or memory value)");
    auto selector = std::make_shared<std::string>();
    auto value = std::make_shared<std::string>();
    command->add_option("SELECTOR", *selector, kSelectorHelp)->required();
    command->add_option("N", *value, "A whole number from 0 to 2147483647")->required();
    auto dryRun = std::make_shared<bool>(false);
    AddDryRunFlag(command, *dryRun);
    command->footer(
        "With the flag memory on (see `tarvelin flags`) N is a memory value, otherwise a sprite number.\n\n"
        "Examples:\n"
        "  tarvelin follow 2 12\n"
        "  tarvelin follow 'Beta Racer (E).nes' 0");
    table.Add(command, [&global, selector, value, dryRun] {
        // As the panel's box takes it.
        const std::optional<uint32_t> parsed = FollowValueOfText(*value);
        if (!parsed) {
            PrintError("follow: \"" + *value + "\" is not " + kFollowValueRule);
            return kExitUsage;
        }
        const uint32_t follow = *parsed;
        const RomsRunTexts texts{
            .action = "Set follow value of", .verb = {}, .dryRunVerb = {}, .note = {}, .after = {}};
        return RunRomCommand(global, *selector, texts, *dryRun, [follow](AppState& state, int index) {
            // The new value is stored first, because ConfirmEdits is handed the state as it then
            // stands.
            state.catalogue.entries[index].current.follow = follow;
            ConfirmEdits(state, index);
        });
    });
}

}  // namespace tarvelin
