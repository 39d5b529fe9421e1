#include "app/Saves.h"

#include "app/MenuOrder.h"
#include "app/SaveHistory.h"
#include "app/WindowState.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"
#include "settings/ConfigFile.h"
#include "settings/IniFile.h"

namespace tarvelin {

namespace {

// A saved change that the history could not keep: done, but without undo.
bool SavedOrWarn(const HistorySaveOutcome& outcome, const Message& failed, JobReport& report) {
    if (!outcome.saved) {
        report.ShowMessage(failed);
        return false;
    }
    if (!outcome.historyError.empty())
        report.ShowMessage(outcome.historyError, kCaptionWarning, MessageStyle::OkExclamation);
    return true;
}

}  // namespace

bool SaveCustomDatabaseOrWarn(const AppState& state, JobReport& report, const std::string& description) {
    if (!state.customDatabase.understood) {
        report.ShowMessage(kMessageUnableToSaveCustom);
        return false;
    }
    return SavedOrWarn(SaveWithHistory(state.programDir, kCustomDatabaseFileName,
                                       FormatCustomDatabase(state.customDatabase), description),
                       kMessageUnableToSaveCustom, report);
}

bool ClearCustomDatabaseOrWarn(AppState& state, JobReport& report) {
    const HistorySaveOutcome outcome =
        SaveWithHistory(state.programDir, kCustomDatabaseFileName, std::nullopt, "Clear custom settings");
    if (!SavedOrWarn(outcome, kMessageUnableToSaveCustom, report)) return false;
    ClearCustomDatabase(state.CustomDatabasePath(), state.customDatabase);
    return true;
}

bool SaveMenuOrderOrWarn(const AppState& state, JobReport& report, const std::string& description) {
    return SavedOrWarn(
        SaveWithHistory(state.programDir, kMenuOrderFileName, FormatMenuOrder(state.catalogue), description),
        kMessageUnableToSaveOrder, report);
}

bool RemoveMenuOrderOrWarn(const AppState& state, JobReport& report) {
    return SavedOrWarn(SaveWithHistory(state.programDir, kMenuOrderFileName, std::nullopt, "Sort by title"),
                       kMessageUnableToSaveOrder, report);
}

bool WriteSettingsOrWarn(const AppState& state, JobReport& report) {
    if (state.iniUnderstood && WriteSettings(state.IniPath(), state.settings, state.mappers)) return true;
    report.ShowMessage(kMessageUnableToSaveIni);
    return false;
}

void LoadConfig(AppState& state) {
    const ConfigRead read = ReadConfig(state.ConfigPath(), state.config);
    state.configUnderstood = read != ConfigRead::NotUnderstood;
    if (read == ConfigRead::Missing) state.config.Set("cartsize", LoadCartSize(state.WindowStatePath()));
}

bool WriteConfigOrWarn(const AppState& state, JobReport& report) {
    if (state.configUnderstood && WriteConfig(state.ConfigPath(), state.config)) return true;
    report.ShowMessage(kMessageUnableToSaveConfig);
    return false;
}

std::string ChangeDescription(const std::string& action, const AppState& state, const std::vector<int>& indices) {
    if (indices.size() == 1 && indices.front() >= 0 && indices.front() < state.catalogue.count())
        return action + " " + state.catalogue.entries[indices.front()].fileName;
    return action + " " + CountOf(indices.size(), "ROM", "ROMs");
}

}  // namespace tarvelin
