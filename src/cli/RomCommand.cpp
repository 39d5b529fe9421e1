// `tarvelin rom SELECTOR`: one ROM as the info panel shows it.
#include <cstdio>

#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/RomSelector.h"
#include "cli/RomView.h"

namespace tarvelin {

// Registers `rom`, a command that shows a single ROM and changes nothing. Its handler loads and
// scans, lets SelectRom turn the selector into a catalogue index, and prints that entry either as
// panel text or as JSON. The selector and the flag are held in shared pointers, since parsing
// writes them after this function returns and the handler reads them later still.
void AddRomCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("rom", "Show one ROM: names, country, size, mapper, status, flags");
    auto selector = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    command->add_option("SELECTOR", *selector, kSelectorHelp)->required();
    command->add_flag("--json", *json, "Print the ROM with its scanned, confirmed and current values as JSON");
    command->footer(
        "\"Custom settings: yes\" means the ROM has confirmed values of its own in tarvelw.cdb, which\n"
        "`tarvelin reset` removes.\n\n"
        "Examples:\n"
        "  tarvelin rom 3\n"
        "  tarvelin rom 'Alpha Quest (U).nes'\n"
        "  tarvelin rom 1a2b3c4d --json");
    table.Add(command, [&global, selector, json] {
        Session session(global);
        if (!session.LoadAndScan()) return session.ScanFailed();
        const RomSelection selection = SelectRom(session.state.catalogue, *selector);
        // The index is -1 when nothing matched, so it has to be tested before it is used on
        // entries; selection.error then holds the reason to print.
        if (selection.index < 0) {
            PrintError(selection.error);
            return kExitFailed;
        }
        const RomEntry& entry = session.state.catalogue.entries[selection.index];
        if (*json) {
            JsonWriter out(stdout);
            WriteEntryJson(out, entry);
            out.Finish();
        } else {
            std::fputs(RomInfoText(entry).c_str(), stdout);
        }
        return kExitOk;
    });
}

}  // namespace tarvelin
