#include "app/InstalledPaths.h"

#include "app/ProgramDir.h"
#include "common/Paths.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

struct BesideRoms {
    std::string Settings::*field;
    const char* name;
};

// The files that default to the ROM folder, and their names there.
constexpr BesideRoms kBesideRoms[] = {
    {&Settings::kestrix, "kestrix.gba"},
    {&Settings::romfile, "KestrixMenu.gba"},
    {&Settings::varsfile, "tarvelw.mdb"},
    {&Settings::splashfile, "splash.raw"},
};

}  // namespace

CopyKind CopyKindOf(const std::string& programDir, bool homeGiven) {
    return !homeGiven && programDir == UserConfigDirectory() ? CopyKind::Installed : CopyKind::Portable;
}

void SetInstalledStartupPaths(Settings& settings) {
    settings.rompath.clear();
    for (const BesideRoms& file : kBesideRoms) (settings.*file.field).clear();
}

void PlaceBesideRoms(Settings& settings, const std::string& previousRompath) {
    if (settings.rompath.empty()) return;
    for (const BesideRoms& file : kBesideRoms) {
        std::string& path = settings.*file.field;
        if (path.empty() || (!previousRompath.empty() && path == previousRompath + file.name))
            path = FirstChars(settings.rompath + file.name, kPathMax);
    }
}

void FollowRomFolder(AppState& state, const std::string& previousRompath) {
    if (state.copyKind == CopyKind::Installed) PlaceBesideRoms(state.settings, previousRompath);
}

bool NoRomFolderYet(const AppState& state) {
    return state.copyKind == CopyKind::Installed && state.settings.rompath.empty();
}

std::string NoRomFolderYetText() { return "no ROM folder yet: tarvelin set rompath DIR"; }

}  // namespace tarvelin
