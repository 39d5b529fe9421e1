// `tarvelin clear-custom`: empties the custom database and deletes tarvelw.cdb, as the options
// dialog's "Clear" does; `tarvelin undo` brings it back.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/Saves.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"

namespace tarvelin {

void AddClearCustomCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("clear-custom", "Delete every ROM's own settings (tarvelw.cdb)");
    auto dryRun = std::make_shared<bool>(false);
    AddDryRunFlag(command, *dryRun);
    command->footer(
        "Every ROM goes back to its scanned values at the next scan. `tarvelin undo` brings the settings\n"
        "back.\n\n"
        "Examples:\n"
        "  tarvelin clear-custom --dry-run\n"
        "  tarvelin --home ~/gba clear-custom");
    table.Add(command, [&global, dryRun] {
        Session session(global);
        const std::string path = session.state.CustomDatabasePath();
        if (*dryRun) {
            CustomDatabase database;
            LoadCustomDatabase(path, database);
            std::printf("would clear %s (%s)\n", PrintableText(path).c_str(),
                        CountOf(database.records.size(), "ROM's own settings", "ROMs' own settings").c_str());
            std::printf("%s\n", kDryRunNothingSaved);
            return kExitOk;
        }
        if (!session.LockForChanges()) return kExitFailed;
        if (!session.Saved(ClearCustomDatabaseFile(session.state))) return kExitFailed;
        std::error_code error;
        if (std::filesystem::exists(PathOf(path), error)) {
            PrintError("clear-custom: " + path + " could not be deleted");
            return kExitFailed;
        }
        std::printf("Cleared %s\n", PrintableText(path).c_str());
        return kExitOk;
    });
}

}  // namespace tarvelin
