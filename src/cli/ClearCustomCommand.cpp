// `tarvelin clear-custom`: empties the custom database and deletes tarvelw.cdb, as the options
// dialog's "Clear" does.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/Commands.h"
#include "database/CustomDatabase.h"

namespace tarvelin {

void AddClearCustomCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("clear-custom", "Delete every ROM's own settings (tarvelw.cdb)");
    command->footer(
        "Every ROM goes back to its scanned values at the next scan. There is no undo.\n\n"
        "Examples:\n"
        "  tarvelin clear-custom\n"
        "  tarvelin --home ~/gba clear-custom");
    table.Add(command, [&global] {
        Session session(global);
        if (!session.LockForChanges()) return kExitFailed;
        const std::string path = session.state.CustomDatabasePath();
        ClearCustomDatabase(path, session.state.customDatabase);
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            PrintError("clear-custom: " + path + " could not be deleted");
            return kExitFailed;
        }
        std::printf("Cleared %s\n", path.c_str());
        return kExitOk;
    });
}

}  // namespace tarvelin
