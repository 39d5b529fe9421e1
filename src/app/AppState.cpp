/*
 * Builds a fresh state that has only its directory, copy kind and start-up paths set, and later
 * draws a scan's inputs from whatever its settings, config and tables then hold.
 */
#include "app/AppState.h"

#include "app/InstalledPaths.h"

namespace tarvelin {

AppState AppState::ForProgramDir(std::string programDir, CopyKind copyKind) {
    AppState state;
    state.programDir = std::move(programDir);
    state.copyKind = copyKind;
    if (copyKind == CopyKind::Installed) {
        SetInstalledStartupPaths(state.settings);
    } else {
        // The path comes from the state because programDir was moved from above and its value can
        // no longer be relied on.
        SetStartupPaths(state.settings, state.programDir);
    }
    return state;
}

ScanTables ScanTablesOf(const AppState& state) {
    ClassificationOptions classification = ClassificationOptions::Of(state.settings);
    classification.autoPal = state.config.On("autopal");
    classification.noIntroTitles = state.config.On("nointrotitles");
    ScanTables tables{state.settings.rompath, classification, state.mappers, state.mainDatabase, state.customDatabase};
    tables.softPatch = state.config.On("softpatch");
    tables.subfolders = state.config.On("subfolders");
    return tables;
}

}  // namespace tarvelin
