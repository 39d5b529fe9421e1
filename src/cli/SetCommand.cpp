// `tarvelin set NAME VALUE`: one option or path, as the options dialog sets it: the files that the
// chosen options need are checked by its "OK" (ConfirmOptions), and the INI file is written as the
// window writes it after the dialog.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/InstalledPaths.h"
#include "app/OptionsEdit.h"
#include "app/Saves.h"
#include "app/ScanCacheFiles.h"
#include "app/SettingCaptions.h"
#include "app/TryEmulator.h"
#include "cli/Commands.h"
#include "cli/SettingNames.h"
#include "common/Paths.h"
#include "settings/ConfigTable.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

namespace {

// A setting of tarvelw.cfg: checked, then written into the file with its other lines kept.
int SetConfigSetting(const GlobalOptions& global, const ConfigSetting& setting, const std::string& value) {
    int32_t onOff = 0;
    std::optional<int64_t> parsed;
    if (setting.kind == ConfigKind::OnOff && ParseOnOff(value, onOff)) parsed = onOff;
    if (setting.kind == ConfigKind::CartSize) parsed = ParseCartSize(value);
    if (setting.kind == ConfigKind::Text) {
        ConfigValues check;
        if (!ParseConfigValue(setting, value, check)) {
            PrintError("set: " + std::string(setting.key) + " is one line of at most " +
                       std::to_string(kMaxConfigText) + " bytes");
            return kExitUsage;
        }
        // Kept, it would only fail each later try.
        if (const auto fault = std::string_view(setting.key) == "tryemulator" ? TrySettingFault(value) : std::nullopt) {
            PrintError("set: " + *fault);
            return kExitUsage;
        }
        parsed = 0;
    }
    if (!parsed) {
        PrintError(setting.kind == ConfigKind::OnOff
                       ? "set: " + std::string(setting.key) + " is on or off, not \"" + value + "\""
                       : "set: the cartridge size is a whole number of MiB from 1M to 32M, such as 8M, not \"" + value +
                             "\"");
        return kExitUsage;
    }
    Session session(global);
    if (!session.LockForChanges()) return kExitFailed;
    LoadConfig(session.state);
    if (setting.kind == ConfigKind::Text)
        session.state.config.SetText(setting, value);
    else
        session.state.config.Set(setting, *parsed);
    if (!session.Saved(WriteConfigFile(session.state))) return kExitFailed;
    std::printf("%s\n", ConfigLine(setting, session.state.config).c_str());
    return kExitOk;
}

// The footer's lines for the settings of tarvelw.cfg, each key with its tooltip wrapped to 80
// columns: "  subfolders     Scan the folders below the rom path too".
std::string ConfigSettingsHelp() {
    constexpr std::size_t kIndent = 17, kWidth = 80;
    std::string text;
    for (const ConfigSetting& setting : kConfigSettings) {
        std::string line = std::string("  ") + setting.key;
        line.resize(std::max(line.size() + 1, kIndent), ' ');
        std::string_view words(CaptionOf(setting).tooltip);
        while (!words.empty()) {
            const std::size_t room = kWidth - line.size();
            std::size_t cut = words.size() <= room ? words.size() : words.rfind(' ', room);
            if (cut == std::string_view::npos || cut == 0) cut = std::min(words.size(), room);
            line += words.substr(0, cut);
            words.remove_prefix(cut);
            if (words.starts_with(' ')) words.remove_prefix(1);
            text += line + "\n";
            line.assign(kIndent, ' ');
        }
    }
    return text;
}

// The footer's first words: the options' and the paths' names, from the settings table, each path
// with what it names.
std::string SettingsHelp() {
    static constexpr std::pair<std::string Settings::*, const char*> kWhatPathsName[] = {
        {&Settings::rompath, "the ROM folder"},        {&Settings::kestrix, "the emulator image"},
        {&Settings::romfile, "the menu ROM to write"}, {&Settings::varsfile, "the main database"},
        {&Settings::splashfile, "the splash screen"},
    };
    static_assert(std::size(kWhatPathsName) == kPathSettings.size());
    std::string text = "Options:";
    for (const OptionSetting& option : kOptionSettings)
        text += std::string(&option == kOptionSettings.data() ? " " : ", ") + option.key;
    text += ". Paths:";
    for (const PathSetting& path : kPathSettings) {
        const auto* what = std::find_if(std::begin(kWhatPathsName), std::end(kWhatPathsName),
                                        [&path](const auto& row) { return row.first == path.field; });
        text += std::string(&path == kPathSettings.data() ? " " : ", ") + path.key + " (" + what->second + ")";
    }
    return text + ".";
}

std::string SettingNamesText() {
    std::string names;
    for (const OptionSetting& option : kOptionSettings) names += std::string(names.empty() ? "" : ", ") + option.key;
    for (const PathSetting& path : kPathSettings) names += std::string(", ") + path.key;
    for (const ConfigSetting& setting : kConfigSettings) names += std::string(", ") + setting.key;
    return names;
}

// A ROM folder that is not there now is kept, since a card may be out, but said so: every scan
// fails until it is there.
void WarnOfAMissingRomFolder(const std::string& rompath) {
    std::error_code error;
    if (std::filesystem::is_directory(PathOf(rompath), error)) return;
    const std::string bare =
        rompath.size() > 1 && rompath.back() == '/' ? rompath.substr(0, rompath.size() - 1) : rompath;
    const bool exists = std::filesystem::exists(PathOf(bare), error);
    PrintError("warning: " + rompath + (exists ? " is not a directory" : " is not there") +
               "; it is kept (a card may be out), but list and build fail until it is a folder of ROMs");
}

// The options dialog's "OK", its settings stored and its warnings shown in their order; a refusal
// stores the rest all the same. True when the dialog would close, false when an option whose file
// cannot be opened was switched off instead.
bool ConfirmAndWarn(AppState& state, const Settings& opened, const Settings& chosen, ConsoleReport& report) {
    // The user's cache folder, even with --no-cache: a menu ROM there would be taken for a damaged cache.
    const OptionsConfirmation confirmation = ConfirmOptions({.opened = opened,
                                                             .chosen = chosen,
                                                             .programDir = state.programDir,
                                                             .scanCacheDir = UserCacheDirectory(),
                                                             .refusal = OkRefusal::StoresTheRest});
    // Before the warnings, whose hints name the paths stored.
    state.settings = confirmation.settings;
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
    AddQuietFlag(command);
    command->footer(SettingsHelp() +
                    " A relative\n"
                    "path is taken from the working directory. Switching on lookupname or usevars needs the main\n"
                    "database, usesplash the splash file: when it cannot be opened the option stays off, with a\n"
                    "warning, and the exit status is 1.\n\n"
                    "Kept in tarvelw.cfg beside tarvelw.ini (on or off, but for the cartridge size, which is 1M to\n"
                    "32M: the window's options offer 4M, 8M, 16M and 32M, and list and build take it when\n"
                    "--cart-size is not given; and tryemulator, a command line, '' for none of its own, refused when\n"
                    "it leaves a quote open):\n" +
                    ConfigSettingsHelp() +
                    "\n"
                    "Examples:\n"
                    "  tarvelin set number on\n"
                    "  tarvelin set rompath ~/roms/nes\n"
                    "  tarvelin set usesplash on\n"
                    "  tarvelin set cartsize 8M\n"
                    "  tarvelin set subfolders on\n"
                    "  tarvelin --home ~/gba set romfile ~/gba/menu.gba");
    table.Add(command, [&global, name, value] {
        if (const ConfigSetting* setting = FindConfigSetting(*name)) return SetConfigSetting(global, *setting, *value);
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
            if (!pathValue.empty() && pathSetting->field == &Settings::romfile) error = OutputFolderProblem(pathValue);
            if (!error.empty()) pathValue.clear();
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
        const Settings opened = settings;
        if (pathSetting) settings.*pathSetting->field = pathValue;
        if (pathSetting && pathSetting->field == &Settings::rompath) FollowRomFolder(session.state, opened.rompath);
        Settings chosen = settings;
        if (option) chosen.*option->field = optionValue;
        // A refusal keeps the options it switched off unticked and stores the other choices, as a second
        // "OK" in the dialog would.
        const bool passed = ConfirmAndWarn(session.state, opened, chosen, session.report);
        if (!session.Saved(WriteSettingsFile(session.state))) return kExitFailed;
        if (pathSetting && pathSetting->field == &Settings::rompath) WarnOfAMissingRomFolder(settings.rompath);
        std::printf("%s\n", (option ? OptionLine(*option, settings) : PathLine(*pathSetting, settings)).c_str());
        return passed ? kExitOk : kExitFailed;
    });
}

}  // namespace tarvelin
