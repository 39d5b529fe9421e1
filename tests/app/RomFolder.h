// A program directory with an empty ROM folder, as the archive tests fill it: the state that the
// scan and the build read, and the scan's result as it stands.
#pragma once

#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "catalogue/PathScan.h"
#include "support/RomFixtures.h"

namespace tarvelin::testing {

struct RomFolder {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());

    RomFolder() {
        std::filesystem::create_directory(dir.Path() / "roms");
        state.settings.rompath = dir.Dir() + "roms/";
        state.mappers.values = {0};
        state.settings.cleanlist = 0;
    }
    std::string Rom(const std::string& name) const { return state.settings.rompath + name; }
    ScanResult Scan() const {
        return ScanRomPath({state.settings.rompath, ClassificationOptions::Of(state.settings), state.mappers,
                            state.mainDatabase, state.customDatabase});
    }
};

}  // namespace tarvelin::testing
