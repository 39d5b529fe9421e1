#include "app/Saves.h"

#include "app/WindowState.h"
#include "database/CustomDatabase.h"
#include "settings/ConfigFile.h"
#include "settings/IniFile.h"

namespace tarvelin {

bool SaveCustomDatabaseOrWarn(const AppState& state, JobReport& report) {
    if (SaveCustomDatabase(state.CustomDatabasePath(), state.customDatabase)) return true;
    report.ShowMessage(kMessageUnableToSaveCustom);
    return false;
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

}  // namespace tarvelin
