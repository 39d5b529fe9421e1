#include "app/AppState.h"

namespace tarvelin {

AppState AppState::ForProgramDir(std::string programDir) {
    AppState state;
    state.programDir = std::move(programDir);
    SetStartupPaths(state.settings, state.programDir);
    return state;
}

}  // namespace tarvelin
