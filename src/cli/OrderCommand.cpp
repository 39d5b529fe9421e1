// `tarvelin order`: the menu order as the scan leaves it, with the saved order of tarvelw.ord applied;
// `tarvelin order --reset` deletes that file, and the list follows the titles again.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/Saves.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "cli/RomView.h"
#include "common/Paths.h"
#include "common/Texts.h"

namespace tarvelin {

// Registers `order` in the command table with a handler that takes one of three paths. With
// --reset it deletes the saved order under a lock, or with --dry-run only looks whether that file
// exists; neither path loads or scans anything. Without --reset it loads, scans and prints the
// catalogue in its resulting order. The two flags live in shared pointers that the handler copies,
// because parsing fills them after this function has returned.
void AddOrderCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("order", "Show the menu order, or go back to title order");
    auto reset = std::make_shared<bool>(false);
    auto dryRun = std::make_shared<bool>(false);
    command->add_flag("--reset", *reset, "Delete the saved order (tarvelw.ord): the list is sorted by title");
    AddDryRunFlag(command, *dryRun);
    command->footer(
        "Each line is the ROM's place, its title and its file name. `tarvelin move` changes the order.\n\n"
        "Examples:\n"
        "  tarvelin order\n"
        "  tarvelin order --reset --dry-run");
    table.Add(command, [&global, reset, dryRun] {
        Session session(global);
        if (*reset) {
            const std::string path = session.state.OrderPath();
            if (*dryRun) {
                // With an error_code, exists() does not throw: a path that cannot be examined
                // counts as absent and is reported as "nothing to clear in".
                std::error_code error;
                std::printf("%s %s\n",
                            std::filesystem::exists(PathOf(path), error) ? "would clear" : "nothing to clear in",
                            PrintableText(path).c_str());
                std::printf("%s\n", kDryRunNothingSaved);
                return kExitOk;
            }
            // The lock comes before the removal; when it is not obtained, the file stays as it is.
            if (!session.LockForChanges()) return kExitFailed;
            if (!session.Saved(RemoveMenuOrderFile(session.state))) return kExitFailed;
            std::printf("Cleared %s\n", PrintableText(path).c_str());
            return kExitOk;
        }
        // Refused before the scan, so a misplaced flag costs no loading.
        if (*dryRun) {
            PrintError("order: --dry-run goes with --reset; `tarvelin order` alone saves nothing");
            return kExitUsage;
        }
        if (!session.LoadAndScan()) return session.ScanFailed();
        const RomCatalogue& catalogue = session.state.catalogue;
        for (int i = 0; i < catalogue.count(); ++i) {
            const RomEntry& entry = catalogue.entries[i];
            // Index 0 prints as 1, the same numbering that SelectRom takes as a line number.
            std::printf("%d  %s  %s\n", i + 1, PrintableText(entry.current.title).c_str(),
                        PrintableText(entry.fileName).c_str());
        }
        return kExitOk;
    });
}

}  // namespace tarvelin
