// `tarvelin build`: what "Make Rom" does after start-up: the custom database is saved, then the menu
// ROM is written to romfile.
#include <cstdio>

#include "app/Jobs.h"
#include "app/Saves.h"
#include "cli/Commands.h"
#include "common/FileProbe.h"
#include "menurom/CartridgeFit.h"
#include "menurom/MenuRomWriter.h"

namespace tarvelin {

void AddBuildCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("build", "Scan the ROM path and write the menu ROM (\"Make Rom\")");
    command->footer(
        "The menu ROM goes to the romfile path (see `tarvelin options`): the emulator image, the splash\n"
        "when usesplash is on, then every ROM that is not excluded, in list order. Exit status 0 after\n"
        "\"Done!\", 1 when the ROM path cannot be read, the custom database could not be saved or the build\n"
        "failed. A menu ROM over the 32 MiB\n"
        "that a GBA cartridge can address is not written (exit status 1) unless --force is given, and\n"
        "neither is one without a single ROM. Exit status 1 too when a listed ROM was left out (named\n"
        "on standard error) or a ROM file changed since the scan.\n\n"
        "Examples:\n"
        "  tarvelin build\n"
        "  tarvelin build --force\n"
        "  tarvelin --home ~/gba --verbose build");
    auto force = std::make_shared<bool>(false);
    command->add_flag("--force", *force, "Write the menu ROM even when it is too big for a GBA cartridge");
    table.Add(command, [&global, force] {
        Session session(global);
        if (!session.LockForChanges()) return kExitFailed;
        // A ROM path that cannot be read would give a menu ROM without a single ROM in it.
        if (!session.LoadAndScan()) return kExitFailed;
        // A script cannot answer a question, so a file that cannot run is refused unless asked for.
        const AppState& state = session.state;
        const OutputTotals totals = ComputeOutputTotals(state.catalogue, state.settings, state.emulatorImageSize);
        const std::string warning = CartridgeWarning(totals, state.settings);
        if (!warning.empty() && !*force) {
            PrintError("build: " + warning + " Nothing was written; --force writes it anyway.");
            return kExitFailed;
        }
        // An empty or unmounted folder would replace a good menu ROM with the bare emulator image.
        if (totals.included == 0 && !*force) {
            PrintError("build: there is no ROM to put into the menu ROM in " + state.settings.rompath +
                       "; nothing was written. --force writes the emulator image alone.");
            return kExitFailed;
        }
        // As "Make Rom" does, the build goes on after a failed save; the command still fails.
        const bool saved = SaveCustomDatabaseOrWarn(state, session.report);
        BuildResult result;
        session.RunJob([&] {
            result = BuildRomWorker(session.state, session.report);
            return true;
        });
        if (result.status != BuildStatus::Written) return kExitFailed;
        const std::string& romfile = state.settings.romfile;
        const auto length = RegularFileLength(romfile);
        if (!length) {
            std::printf("Wrote %s\n", romfile.c_str());
        } else {
            std::printf("Wrote %s (%llu bytes)\n", romfile.c_str(), static_cast<unsigned long long>(*length));
            // The estimate counts one screen for the splash, whatever the splash file's length.
            const std::string tooBig = CartridgeFileWarning(static_cast<int64_t>(*length));
            if (!tooBig.empty()) PrintError("build: " + tooBig);
        }
        // What was left out was named on standard error; a script must not take the file as whole.
        return saved && result.leftOut.empty() ? kExitOk : kExitFailed;
    });
}

}  // namespace tarvelin
