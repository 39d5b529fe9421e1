#include "app/OptionsEdit.h"

#include <algorithm>
#include <filesystem>

#include "app/SaveHistory.h"
#include "app/ScanCacheFiles.h"
#include "catalogue/PathScan.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "settings/ProgramFiles.h"
#include "splash/Splash.h"

namespace tarvelin {

OptionBoxes OptionBoxes::FromSettings(const Settings& s) {
    OptionBoxes boxes;
    for (std::size_t i = 0; i < kOptionSettings.size(); ++i) boxes.checked[i] = s.*kOptionSettings[i].field == 1;
    return boxes;
}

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

std::vector<std::string> FilesTheOutputMustNotBe(const Settings& settings, const std::string& programDir) {
    std::vector<std::string> files = {settings.kestrix, settings.splashfile, settings.varsfile};
    if (!programDir.empty())
        for (const ProgramFileName& row : kProgramFileNames)
            if (!row.folder) files.push_back(programDir + row.name);
    return files;
}

bool OutputIsAnInput(const Settings& settings, const std::vector<std::string>& inputs) {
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

// The output path may be neither a file that a build reads, nor one of the program's, nor a ROM of
// the folder, nor a scan cache file, nor a file of the undo history.
bool OutputRefused(const Settings& settings, const std::string& programDir, const std::string& scanCacheDir) {
    return OutputIsAnInput(settings, FilesTheOutputMustNotBe(settings, programDir)) ||
           OutputIsARomOfTheFolder(settings) || IsScanCacheFile(settings.romfile, scanCacheDir) ||
           (!programDir.empty() && IsInSaveHistory(programDir, settings.romfile));
}

// The options that "OK" switches off for want of their files, in settings and in boxes; true when
// any went off. Missing is whatever CanOpenForReading refuses.
bool SwitchOffOptionsWithoutFiles(Settings& settings, OptionBoxes& boxes, std::vector<Message>& warnings) {
    bool off = false;
    if ((boxes[&Settings::lookupname] || boxes[&Settings::usevars]) && !CanOpenForReading(settings.varsfile)) {
        warnings.push_back(MessageId::NoMainDatabase);
        settings.lookupname = 0;
        settings.usevars = 0;
        boxes[&Settings::lookupname] = false;
        boxes[&Settings::usevars] = false;
        off = true;
    }
    if (boxes[&Settings::usesplash] && !CanOpenForReading(settings.splashfile)) {
        warnings.push_back(MessageId::NoSplash);
        settings.usesplash = 0;
        boxes[&Settings::usesplash] = false;
        return true;
    }
    // Only one screen fits between the emulator image and the first ROM.
    if (boxes[&Settings::usesplash] && RegularFileLength(settings.splashfile) != kSplashBytes) {
        warnings.push_back(SplashLengthWarning(RegularFileLength(settings.splashfile).value_or(0)));
        settings.usesplash = 0;
        boxes[&Settings::usesplash] = false;
        return true;
    }
    return off;
}

}  // namespace

OptionsConfirmation ConfirmOptions(Settings& settings, OptionBoxes& boxes, const SettingsPaths& opened,
                                   bool customCleared, const std::string& programDir, const std::string& scanCacheDir,
                                   OkRefusal refusal) {
    OptionsConfirmation result;
    bool failed = false;
    // The output path goes back to what it was: the dialog stays open to choose another.
    if (OutputRefused(settings, programDir, scanCacheDir)) {
        result.warnings.push_back(MessageId::OutputIsInput);
        settings.romfile = opened.romfile;
        failed = true;
    }
    failed = SwitchOffOptionsWithoutFiles(settings, boxes, result.warnings) || failed;
    if (failed && refusal == OkRefusal::KeepsTheDialogOpen) return result;
    // Stored all the same, the options switched off as they now are; only an output path that is
    // refused at the opening's too keeps them from it.
    if (failed && OutputRefused(settings, programDir, scanCacheDir)) {
        result.warnings.push_back(MessageId::OutputIsInput);
        return result;
    }

    result.closes = !failed;
    result.outcome = OptionsOutcome::Refill;
    for (std::size_t i = 0; i < kOptionSettings.size(); ++i) {
        int32_t& field = settings.*kOptionSettings[i].field;
        const int32_t box = boxes.checked[i] ? 1 : 0;
        if (kOptionSettings[i].rescans && box != field) result.outcome = OptionsOutcome::Rescan;
        field = box;
    }
    // The dialog's chooser keeps the letter case it was given, so any difference counts here.
    if (settings.rompath != opened.rompath) result.outcome = OptionsOutcome::Rescan;
    if (settings.varsfile != opened.varsfile) result.outcome = OptionsOutcome::Reload;
    if (customCleared) result.outcome = OptionsOutcome::Reload;
    if (!CanOpenForReading(settings.kestrix)) result.warnings.push_back(MessageId::NoKestrix);
    return result;
}

OptionsOutcome ConfirmConfig(ConfigValues& config, const ConfigValues& chosen, OptionsOutcome outcome) {
    for (const ConfigSetting& setting : kConfigSettings) {
        if (config.Same(setting, chosen)) continue;
        outcome = std::max(outcome, setting.rescans ? OptionsOutcome::Rescan : OptionsOutcome::Refill);
        config.Set(setting, chosen.Value(setting));
        config.SetText(setting, chosen.Text(setting));
    }
    return outcome;
}

OptionsOutcome CancelOptions(Settings& settings, const SettingsPaths& opened, bool customCleared) {
    opened.RestoreInto(settings);
    return customCleared ? OptionsOutcome::Reload : OptionsOutcome::Nothing;
}

}  // namespace tarvelin
