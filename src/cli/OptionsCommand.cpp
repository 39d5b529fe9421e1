// `tarvelin options`: the ten options, the five paths, the supported mappers and the cartridge size,
// as the start-up loading job leaves them.
#include <cstdio>

#include "cli/Commands.h"
#include "cli/SettingNames.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

void AddOptionsCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command =
        app.add_subcommand("options", "Show the options, the paths, the supported mappers and the cartridge size");
    command->footer(
        "Options that need a file are shown off when it is missing (lookupname and usevars without the\n"
        "main database). Change them with `tarvelin set` (`tarvelin set cartsize 8M` for the cartridge\n"
        "size, which is kept in tarvelw.win) and `tarvelin mappers`.\n\n"
        "Examples:\n"
        "  tarvelin options\n"
        "  tarvelin --home ~/gba options");
    table.Add(command, [&global] {
        Session session(global);
        session.LoadSettings();
        const Settings& settings = session.state.settings;
        for (const OptionSetting& option : kOptionSettings) std::printf("%s\n", OptionLine(option, settings).c_str());
        for (const PathSetting& path : kPathSettings) std::printf("%s\n", PathLine(path, settings).c_str());
        std::printf("%s\n", MapperLine(session.state.mappers).c_str());
        std::printf("%s\n", CartSizeLine(session.state.cartSize).c_str());
        return kExitOk;
    });
}

}  // namespace tarvelin
