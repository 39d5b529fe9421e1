// `tarvelin build`: what "Make Rom" does after start-up: the custom database is saved, then the menu
// ROM is written to romfile.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/Commands.h"
#include "database/CustomDatabase.h"
#include "menurom/MenuRomWriter.h"

namespace tarvelin {

void AddBuildCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("build", "Scan the ROM path and write the menu ROM (\"Make Rom\")");
    command->footer(
        "The menu ROM goes to the romfile path (see `tarvelin options`): the emulator image, the splash\n"
        "when usesplash is on, then every ROM that is not excluded, in list order. Exit status 0 after\n"
        "\"Done!\", 1 when the ROM path cannot be read or the build failed.\n\n"
        "Examples:\n"
        "  tarvelin build\n"
        "  tarvelin --home ~/gba --verbose build");
    table.Add(command, [&global] {
        Session session(global);
        // A ROM path that cannot be read would give a menu ROM without a single ROM in it.
        if (!session.LoadAndScan()) return kExitFailed;
        SaveCustomDatabase(session.state.CustomDatabasePath(), session.state.customDatabase, session.window);
        if (!session.RunJob([&session] { return BuildRomWorker(session.state, session.window); }))
            return kExitFailed;
        const std::string& romfile = session.state.settings.romfile;
        std::error_code error;
        const auto length = std::filesystem::file_size(romfile, error);
        if (error) {
            std::printf("Wrote %s\n", romfile.c_str());
        } else {
            std::printf("Wrote %s (%llu bytes)\n", romfile.c_str(), static_cast<unsigned long long>(length));
        }
        return kExitOk;
    });
}

}  // namespace tarvelin
