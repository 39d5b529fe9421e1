/*
 * Gives an installed copy its default file paths and moves them along with the ROM folder.
 * SetInstalledStartupPaths empties them, and PlaceBesideRoms fills them from the table once a ROM
 * folder is set. FollowRomFolder does so for installed copies only.
 */
#include "app/InstalledPaths.h"

#include "app/ProgramDir.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "settings/ProgramFiles.h"

namespace tarvelin {

namespace {

struct BesideRoms {
    std::string Settings::*field;
    std::string_view name;
};

// The files that default to the ROM folder, and their names there.
constexpr BesideRoms kBesideRoms[] = {
    {&Settings::kestrix, kStartupEmulatorName},
    {&Settings::romfile, kStartupMenuRomName},
    {&Settings::varsfile, FileNameOf(ProgramFile::MainDatabase)},
    {&Settings::splashfile, kStartupSplashName},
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
        // With a previous folder "/a/" and a new one "/b/", "/a/kestrix.gba" becomes
        // "/b/kestrix.gba", while "/x/kestrix.gba" stays. Without the test for an empty previous
        // folder, a bare "kestrix.gba" would pass for a default.
        if (path.empty() || (!previousRompath.empty() && path == previousRompath + std::string(file.name)))
            path = FirstChars(settings.rompath + std::string(file.name), kPathMax);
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
