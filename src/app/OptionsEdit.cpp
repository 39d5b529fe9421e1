#include "app/OptionsEdit.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/SaveHistory.h"
#include "app/ScanCacheFiles.h"
#include "catalogue/PathScan.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "settings/ProgramFiles.h"
#include "splash/Splash.h"

namespace tarvelin {

// The values are placed by position, so they must follow the order in which the members are
// declared.
SettingsPaths SettingsPaths::FromSettings(const Settings& s) {
    return {s.rompath, s.kestrix, s.romfile, s.varsfile, s.splashfile};
}

void SettingsPaths::RestoreInto(Settings& s) const {
    s.rompath = rompath;
    s.varsfile = varsfile;
    s.romfile = romfile;
    s.kestrix = kestrix;
    s.splashfile = splashfile;
}

// Folder rows are passed over, and an empty programDir leaves just the three files from the
// settings. The names are appended directly, so programDir must end in a separator.
std::vector<std::string> FilesTheOutputMustNotBe(const Settings& settings, const std::string& programDir) {
    std::vector<std::string> files = {settings.kestrix, settings.splashfile, settings.varsfile};
    if (!programDir.empty())
        for (const ProgramFileName& row : kProgramFileNames)
            if (!row.folder) files.push_back(programDir + row.name);
    return files;
}

bool OutputIsAnInput(const Settings& settings, const std::vector<std::string>& inputs) {
    // The result is an index, so 0 is a match too and only a negative value means none.
    return FirstSameFile({settings.romfile}, inputs) >= 0;
}

bool SplashTargetIsAnotherFile(const Settings& settings, const std::string& programDir, const std::string& scanCacheDir,
                               const std::string& path) {
    // The splash file's own path is the one place it goes; another setting naming that file still counts.
    Settings others = settings;
    others.splashfile.clear();
    return FirstSameFile({path}, FilesTheOutputMustNotBe(others, programDir)) >= 0 ||
           IsScanCacheFile(path, scanCacheDir) || (!programDir.empty() && IsInSaveHistory(programDir, path));
}

bool OutputIsARomOfTheFolder(const Settings& settings) {
    const std::filesystem::path output = PathOf(settings.romfile);
    if (!IsRomFileName(TextOf(output.filename())) || settings.rompath.empty()) return false;
    return IsSameFile(TextOf(output.parent_path()), settings.rompath) ||
           IsSameFile(TextOf(output.parent_path()) + "/", settings.rompath);
}

namespace {

// Why the output path is refused, if it is: it may be neither a file that a build reads, nor one of
// the program's, nor a ROM of the folder, nor a scan cache file, nor a file of the undo history, nor
// a folder, in whose place no build can write.
std::optional<MessageId> OutputRefusal(const Settings& settings, const std::string& programDir,
                                       const std::string& scanCacheDir) {
    if (OutputIsAnInput(settings, FilesTheOutputMustNotBe(settings, programDir)) || OutputIsARomOfTheFolder(settings) ||
        IsScanCacheFile(settings.romfile, scanCacheDir) ||
        (!programDir.empty() && IsInSaveHistory(programDir, settings.romfile)))
        return MessageId::OutputIsInput;
    std::error_code error;
    if (std::filesystem::is_directory(PathOf(settings.romfile), error)) return MessageId::OutputIsFolder;
    return std::nullopt;
}

// The options that "OK" switches off for want of their files, in the settings it stores at once and
// in the chosen ones; true when any went off. Missing is whatever CanOpenForReading refuses.
bool SwitchOffOptionsWithoutFiles(Settings& kept, Settings& chosen, std::vector<Message>& warnings) {
    bool off = false;
    if ((chosen.lookupname || chosen.usevars) && !CanOpenForReading(chosen.varsfile)) {
        warnings.push_back(MessageId::NoMainDatabase);
        kept.lookupname = chosen.lookupname = 0;
        kept.usevars = chosen.usevars = 0;
        off = true;
    }
    if (chosen.usesplash && !CanOpenForReading(chosen.splashfile)) {
        warnings.push_back(MessageId::NoSplash);
        kept.usesplash = chosen.usesplash = 0;
        return true;
    }
    // Only one screen fits between the emulator image and the first ROM.
    if (chosen.usesplash && RegularFileLength(chosen.splashfile) != kSplashBytes) {
        warnings.push_back(SplashLengthWarning(RegularFileLength(chosen.splashfile).value_or(0)));
        kept.usesplash = chosen.usesplash = 0;
        return true;
    }
    return off;
}

// The settings with each option 1 or 0, as a check box shows it: on when it is 1.
Settings AsTheBoxesShowThem(Settings settings) {
    for (const OptionSetting& option : kOptionSettings) settings.*option.field = settings.*option.field == 1 ? 1 : 0;
    return settings;
}

}  // namespace

OptionsConfirmation ConfirmOptions(const OptionsRequest& request) {
    const Settings& opened = request.opened;
    OptionsConfirmation result;
    Settings& chosen = result.chosen = AsTheBoxesShowThem(request.chosen);
    bool failed = false;
    // The output path goes back to what it was: the dialog stays open to choose another.
    if (const auto refusal = OutputRefusal(chosen, request.programDir, request.scanCacheDir)) {
        result.warnings.push_back(*refusal);
        chosen.romfile = opened.romfile;
        failed = true;
    }
    // What a refusal leaves: the opened options, the paths as chosen.
    Settings& kept = result.settings = opened;
    SettingsPaths::FromSettings(chosen).RestoreInto(kept);
    failed = SwitchOffOptionsWithoutFiles(kept, chosen, result.warnings) || failed;
    if (failed && request.refusal == OkRefusal::KeepsTheDialogOpen) return result;
    // Stored all the same, the options switched off as they now are; only an output path that is
    // refused at the opening's too keeps them from it.
    if (const auto refusal = failed ? OutputRefusal(kept, request.programDir, request.scanCacheDir) : std::nullopt) {
        result.warnings.push_back(*refusal);
        return result;
    }

    result.closes = !failed;
    result.outcome = OptionsOutcome::Refill;
    for (const OptionSetting& option : kOptionSettings)
        if (option.rescans && chosen.*option.field != kept.*option.field) result.outcome = OptionsOutcome::Rescan;
    // The dialog's chooser keeps the letter case it was given, so any difference counts here.
    if (chosen.rompath != opened.rompath) result.outcome = OptionsOutcome::Rescan;
    if (chosen.varsfile != opened.varsfile) result.outcome = OptionsOutcome::Reload;
    if (request.customCleared) result.outcome = OptionsOutcome::Reload;
    if (!CanOpenForReading(chosen.kestrix)) result.warnings.push_back(MessageId::NoKestrix);
    result.settings = chosen;
    return result;
}

// std::max goes by the declared order of the outcomes, so the one passed in is never lowered.
OptionsOutcome ConfirmConfig(ConfigValues& config, const ConfigValues& chosen, OptionsOutcome outcome) {
    for (const ConfigSetting& setting : kConfigSettings) {
        if (config.Same(setting, chosen)) continue;
        outcome = std::max(outcome, setting.rescans ? OptionsOutcome::Rescan : OptionsOutcome::Refill);
        config.Set(setting, chosen.Value(setting));
        config.SetText(setting, chosen.Text(setting));
    }
    return outcome;
}

// Only the paths are put back; custom settings already cleared are not, hence the Reload.
OptionsOutcome CancelOptions(Settings& settings, const SettingsPaths& opened, bool customCleared) {
    opened.RestoreInto(settings);
    return customCleared ? OptionsOutcome::Reload : OptionsOutcome::Nothing;
}

}  // namespace tarvelin
