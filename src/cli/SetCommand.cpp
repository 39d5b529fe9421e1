// `tarvelin set NAME VALUE`: one option or path, as the options dialog sets it: the files that the
// chosen options need are checked by its "OK" (ConfirmOptions), and the INI file is written as the
// window writes it after the dialog.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/OptionsEdit.h"
#include "app/Saves.h"
#include "app/WindowState.h"
#include "cli/Commands.h"
#include "cli/SettingNames.h"
#include "common/Paths.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

namespace {

// The cartridge size is kept with the window's state in tarvelw.win, not in tarvelw.ini.
constexpr const char* kCartSizeName = "cartsize";

int SetCartSize(const GlobalOptions& global, const std::string& value) {
    const auto size = ParseCartSize(value);
    if (!size) {
        PrintError("set: the cartridge size is a whole number of MiB from 1M to 32M, such as 8M, not \"" + value +
                   "\"");
        return kExitUsage;
    }
    Session session(global);
    if (!session.LockForChanges()) return kExitFailed;
    const std::string path = session.state.WindowStatePath();
    if (!SaveCartSize(path, *size)) {
        PrintError("set: unable to save the cartridge size in " + path);
        return kExitFailed;
    }
    std::printf("%s\n", CartSizeLine(*size).c_str());
    return kExitOk;
}

std::string SettingNamesText() {
    std::string names;
    for (const OptionSetting& option : kOptionSettings) names += std::string(names.empty() ? "" : ", ") + option.key;
    for (const PathSetting& path : kPathSettings) names += std::string(", ") + path.key;
    return names + ", " + kCartSizeName;
}

// The path as it is stored: absolute, so that it means the same from any working directory; a ROM
// path ends with its separator. Empty, with error set, when it cannot be stored.
std::string StoredPath(const PathSetting& setting, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "the path is empty";
        return {};
    }
    if (value.find_first_of("\r\n") != std::string::npos) {
        error = "a path cannot hold a line break: the INI file keeps each path on one line";
        return {};
    }
    std::error_code fsError;
    std::filesystem::path absolute = std::filesystem::absolute(value, fsError);
    std::string path = fsError ? value : absolute.lexically_normal().string();
    if (setting.field == &Settings::rompath) path = WithTrailingSeparator(path);
    // A longer path would be read back cut to its field.
    if (path.size() > kPathMax) {
        error = "the path " + path + " is too long: a " + setting.key + " holds at most " + std::to_string(kPathMax) +
                " characters";
        return {};
    }
    return path;
}

// The options dialog's "OK", with its warnings shown in their order. True when the dialog would
// close, false when an option whose file cannot be opened was switched off instead.
bool ConfirmAndWarn(Settings& settings, OptionBoxes& boxes, const SettingsPaths& opened, const std::string& programDir,
                    ConsoleReport& report) {
    const OptionsConfirmation confirmation = ConfirmOptions(settings, boxes, opened, false, programDir);
    report.Show(confirmation.warnings);
    return confirmation.closes;
}

}  // namespace

void AddSetCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("set", "Change one option or path and save it in tarvelw.ini");
    auto name = std::make_shared<std::string>();
    auto value = std::make_shared<std::string>();
    command->add_option("NAME", *name, "An option or a path (listed below)")->required();
    command->add_option("VALUE", *value, "on or off for an option (also 1/0, yes/no, true/false); a path for a path")
        ->required();
    command->footer(
        "Options: number, showsmall, lookupname, cleanlist, usevars, padsize, usesplash, usembyte,\n"
        "expert, showsize. Paths: rompath (the ROM folder), kestrix (the emulator image), romfile (the\n"
        "menu ROM to write), varsfile (the main database), splashfile (the splash screen). A relative\n"
        "path is taken from the working directory. Switching on lookupname or usevars needs the main\n"
        "database, usesplash the splash file: when it cannot be opened the option stays off, with a\n"
        "warning, and the exit status is 1.\n"
        "cartsize: the cartridge that the menu ROM is to fit, 1M to 32M (the window's options offer 4M,\n"
        "8M, 16M and 32M); it is kept in tarvelw.win, and list and build take it when --cart-size is\n"
        "not given.\n\n"
        "Examples:\n"
        "  tarvelin set number on\n"
        "  tarvelin set rompath ~/roms/nes\n"
        "  tarvelin set usesplash on\n"
        "  tarvelin set cartsize 8M\n"
        "  tarvelin --home ~/gba set romfile ~/gba/menu.gba");
    table.Add(command, [&global, name, value] {
        if (*name == kCartSizeName) return SetCartSize(global, *value);
        const OptionSetting* option = FindOptionSetting(*name);
        const PathSetting* pathSetting = FindPathSetting(*name);
        if (!option && !pathSetting) {
            PrintError("set: there is no setting \"" + *name + "\"; the settings are " + SettingNamesText());
            return kExitUsage;
        }
        int32_t optionValue = 0;
        std::string pathValue;
        if (option && !ParseOnOff(*value, optionValue)) {
            PrintError("set: " + *name + " is on or off, not \"" + *value + "\"");
            return kExitUsage;
        }
        if (pathSetting) {
            std::string error;
            pathValue = StoredPath(*pathSetting, *value, error);
            if (pathValue.empty()) {
                PrintError("set: " + error);
                return kExitUsage;
            }
        }

        Session session(global);

        if (!session.LockForChanges()) return kExitFailed;
        session.LoadSettings();
        Settings& settings = session.state.settings;
        // As in the options dialog: opened on the settings, the one box ticked or path chosen, "OK".
        const SettingsPaths opened = SettingsPaths::FromSettings(settings);
        Settings ticked = settings;
        if (option) ticked.*option->field = optionValue;
        OptionBoxes boxes = OptionBoxes::FromSettings(ticked);
        if (pathSetting) settings.*pathSetting->field = pathValue;
        const bool passed = ConfirmAndWarn(settings, boxes, opened, session.state.programDir, session.report);
        // After a refusal the dialog stays open, the options it switched off unticked, and a second
        // "OK" there stores the other boxes: the command line gives that "OK" itself.
        if (!passed) ConfirmAndWarn(settings, boxes, opened, session.state.programDir, session.report);
        if (!session.SaveSettings()) return kExitFailed;
        std::printf("%s\n", (option ? OptionLine(*option, settings) : PathLine(*pathSetting, settings)).c_str());
        return passed ? kExitOk : kExitFailed;
    });
}

}  // namespace tarvelin
