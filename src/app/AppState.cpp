#include "app/AppState.h"

namespace tarvelin {

AppState AppState::ForProgramDir(std::string programDir) {
    AppState state;
    state.programDir = std::move(programDir);
    SetStartupPaths(state.settings, state.programDir);
    return state;
}

ScanTables ScanTablesOf(const AppState& state) {
    ClassificationOptions classification = ClassificationOptions::Of(state.settings);
    classification.autoPal = state.config.On("autopal");
    return {state.settings.rompath, classification,       state.mappers,
            state.mainDatabase,     state.customDatabase, state.config.On("softpatch")};
}

}  // namespace tarvelin
