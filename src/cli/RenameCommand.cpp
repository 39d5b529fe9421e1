// `tarvelin rename SELECTOR TITLE`: a ROM's menu title, confirmed into the custom database as the info
// panel's "OK" confirms it.
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"

namespace tarvelin {

void AddRenameCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("rename", "Give a ROM its own menu title");
    auto selector = std::make_shared<std::string>();
    auto title = std::make_shared<std::string>();
    command->add_option("SELECTOR", *selector, kSelectorHelp)->required();
    command->add_option("TITLE", *title, "The menu title; a longer one keeps its first 31 bytes")->required();
    auto dryRun = std::make_shared<bool>(false);
    AddDryRunFlag(command, *dryRun);
    command->footer(
        "The title is kept in tarvelw.cdb and shown in the menu as it stands (it is not cleaned), but a \"|\"\n"
        "becomes a blank, as the file stores it. A title longer than 31 bytes is cut, never inside a UTF-8\n"
        "character, with a warning. A title equal to the scanned one leaves no custom record. An empty title is\n"
        "refused: `tarvelin reset` goes back to the scanned values, whatever the scanned title is.\n\n"
        "Examples:\n"
        "  tarvelin rename 2 'Beta Racer'\n"
        "  tarvelin rename 'Delta Force (J).zip' 'Delta Force JP'");
    table.Add(command, [&global, selector, title, dryRun] {
        // An empty title would be kept as the ROM's own, a blank line in the menu: an empty shell
        // variable more often than a wish. The scanned title, which may be empty, is reset's.
        if (title->empty()) {
            PrintError(
                "rename: a menu title cannot be empty; to give the ROM back its scanned title and values: "
                "tarvelin reset " +
                *selector);
            return kExitUsage;
        }
        if (title->find_first_of("\r\n") != std::string::npos) {
            PrintError("rename: a menu title is one line; it cannot hold a line break");
            return kExitUsage;
        }
        // A tab or another control character, C0 or C1 (U+009B, the CSI), would go into the menu ROM's
        // header as it stands, where the GBA's menu has nothing to show for it: what a terminal line
        // shows escaped.
        if (PrintableText(*title) != *title) {
            PrintError("rename: a menu title cannot hold a control character (a tab, an escape, ...): \"" +
                       PrintableText(*title) + "\"");
            return kExitUsage;
        }
        // The title shown is the one stored.
        const std::string stored = CustomRecordName(CutToTitle(*title));
        const RomsRunTexts texts{.action = "Rename", .verb = {}, .dryRunVerb = {}, .note = {}, .after = {}};
        return RunRomCommand(global, *selector, texts, *dryRun, [&stored, &title](AppState& state, int index) {
            if (stored.size() < title->size())
                PrintError("rename: the title was cut to " + std::to_string(kTitleMax) + " bytes: \"" + stored + "\"");
            state.catalogue.entries[index].current.title = stored;
            ConfirmEdits(state, index);
        });
    });
}

}  // namespace tarvelin
