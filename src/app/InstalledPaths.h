// The default paths of an installed copy. Its program directory (~/.config/tarvelin/) is a hidden
// folder where a user looks for nothing, so no default path points into it: there is no ROM folder
// until one is set, and the emulator image, the menu ROM, the main database and the splash default to
// kestrix.gba, KestrixMenu.gba, tarvelw.mdb and splash.raw in the ROM folder, beside the ROMs (the
// scan takes none of them). A portable copy, and a program directory that --home names, keep every
// start-up path in the program directory.
//
//   AppState state = AppState::ForProgramDir(dir, CopyKindOf(dir, homeGiven));
//   if (NoRomFolderYet(state)) PrintError(NoRomFolderYetText());
#pragma once

#include <string>

#include "app/AppState.h"
#include "settings/Settings.h"

namespace tarvelin {

// An installed copy when programDir is the per-user directory and --home did not name it.
CopyKind CopyKindOf(const std::string& programDir, bool homeGiven);

// An installed copy's start-up paths: all empty, until a ROM folder gives them a place.
void SetInstalledStartupPaths(Settings& settings);

// Each file path that is empty or still names its default file in previousRompath, put beside the
// ROMs of settings.rompath; nothing while there is no ROM folder. A path of the user's own stays.
void PlaceBesideRoms(Settings& settings, const std::string& previousRompath);

// For an installed copy only, as PlaceBesideRoms, after the ROM folder changed from previousRompath.
void FollowRomFolder(AppState& state, const std::string& previousRompath);

// An installed copy that has not been given a ROM folder: nothing to scan, list or build yet.
bool NoRomFolderYet(const AppState& state);

// What the command line says then: "no ROM folder yet: tarvelin set rompath DIR".
std::string NoRomFolderYetText();

}  // namespace tarvelin
