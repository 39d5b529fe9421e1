#include "app/Saves.h"

#include "database/CustomDatabase.h"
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

}  // namespace tarvelin
