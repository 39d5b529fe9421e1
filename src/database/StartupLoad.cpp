#include "database/StartupLoad.h"

#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"
#include "menurom/MenuList.h"
#include "settings/IniFile.h"
#include "ui/AppState.h"
#include "ui/MainWindow.h"

namespace tarvelin {

void LoadSettingsWorker(AppState& state, MainWindow& window) {
    window.SetStatusTitle(kTitleLoadingSettings);
    window.DisableControls();
    ReadSettings(state.IniPath(), state.settings, state.mappers);
    // The main database is looked for where the file just read says.
    LoadMainDatabase(state.settings.varsfile, state.mainDatabase, state.settings);
    LoadCustomDatabase(state.CustomDatabasePath(), state.customDatabase);
    MeasureEmulatorImage(state);
    window.NotifyJobFinished();
}

}  // namespace tarvelin
