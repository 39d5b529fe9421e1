// `tarvelin options`: the ten options, the five paths, the supported mappers and the settings of
// tarvelw.cfg (the cartridge size among them), as the start-up loading job leaves them.
#include <cstdio>

#include "cli/Commands.h"
#include "cli/SettingNames.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

void AddOptionsCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command =
        app.add_subcommand("options", "Show the options, the paths, the supported mappers and the other settings");
    command->footer(
        "Options that need a file are shown off when it is missing (lookupname and usevars without the\n"
        "main database). Change them with `tarvelin set` and `tarvelin mappers`. The lines after the\n"
        "mappers are the settings kept in tarvelw.cfg (`tarvelin set --help` says what each does).\n\n"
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
        for (const ConfigSetting& setting : kConfigSettings)
            std::printf("%s\n", ConfigLine(setting, session.state.config).c_str());
        return kExitOk;
    });
}

}  // namespace tarvelin
