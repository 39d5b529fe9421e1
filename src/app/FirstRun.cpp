/*
 * Works out from the application state what is still missing for a build and which usage lines
 * suit this copy. SetupGapsOf relies on the flags and catalogue that the last scan left, and also
 * looks at the disk, so it belongs after a scan. FilePlacesOf copies the paths out of the state,
 * and UsageLines works from that copy alone.
 */
#include "app/FirstRun.h"

#include "app/AppState.h"
#include "app/InstalledPaths.h"
#include "common/FileProbe.h"
#include "settings/ProgramFiles.h"
#include "settings/Settings.h"

namespace tarvelin {

bool IsRomFolderGap(SetupGapKind kind) { return kind != SetupGapKind::EmulatorImageMissing; }

std::vector<SetupGap> SetupGapsOf(const AppState& state) {
    std::vector<SetupGap> gaps;
    const std::string& rompath = state.settings.rompath;
    // NoRomFolderYet holds only for an installed copy; the second test takes in a portable copy
    // whose path is empty. The chain reports at most one gap about the ROM folder.
    if (NoRomFolderYet(state) || rompath.empty()) {
        gaps.push_back({SetupGapKind::NoRomFolder, "No ROM folder is chosen yet.", ""});
    } else if (!state.romPathListed) {
        // The scan records only that listing failed, so the disk is asked here whether the folder
        // is missing or merely unreadable. This comes before the count below, because a failed
        // listing leaves the catalogue empty too.
        if (KindOfPath(rompath) == PathKind::Missing) {
            gaps.push_back({SetupGapKind::RomFolderMissing, "The ROM folder is not there:", rompath});
        } else {
            gaps.push_back({SetupGapKind::RomFolderUnreadable, "The ROM folder cannot be read:", rompath});
        }
    } else if (state.catalogue.count() == 0) {
        gaps.push_back({SetupGapKind::RomFolderEmpty, "The ROM folder holds no NES ROM (.nes, .zip or .7z):", rompath});
    }
    const std::string& kestrix = state.settings.kestrix;
    // An installed copy's emulator image has no place until the ROM folder gives it one, beside the ROMs.
    if (kestrix.empty() && !NoRomFolderYet(state)) {
        gaps.push_back({SetupGapKind::EmulatorImageMissing, "No Kestrix emulator image is chosen yet.", ""});
    } else if (!kestrix.empty() && !CanOpenForReading(kestrix)) {
        // A path that is set is checked even while there is no ROM folder; only an empty one is
        // excused then.
        gaps.push_back({SetupGapKind::EmulatorImageMissing, "The Kestrix emulator image is not there:", kestrix});
    }
    return gaps;
}

FilePlaces FilePlacesOf(const AppState& state, const std::string& executableDir) {
    // The directories are compared as text, so both must be spelled alike, separator included. An
    // empty executableDir never makes a copy portable.
    return {state.programDir, state.settings.rompath, state.settings.kestrix, state.settings.romfile,
            !executableDir.empty() && state.programDir == executableDir};
}

std::vector<std::string> UsageLines(const FilePlaces& places) {
    std::vector<std::string> lines;
    const std::string& dir = places.programDir;
    // programDir ends with its separator, so the name is appended directly: "/opt/t/" gives
    // "/opt/t/kestrix.gba". Both paths must match for the short wording below.
    const bool besideProgram = places.rompath == dir && places.kestrix == dir + std::string(kStartupEmulatorName);
    if (places.portable) lines.push_back("- Unzip program and included files to a directory");
    if (places.portable && besideProgram) {
        lines.push_back("- Put kestrix.gba and a bunch of nes roms/zips in that same directory");
    } else {
        lines.push_back(places.rompath.empty() ? "- Choose the folder of your nes roms/zips with [..]"
                                               : "- Put a bunch of nes roms/zips in the rom folder " + places.rompath);
        // An installed copy's files go beside the ROMs until the ROM folder is chosen.
        lines.push_back(places.kestrix.empty() ? "- Put kestrix.gba in the rom folder, beside the roms"
                                               : "- Put the Kestrix emulator at " + places.kestrix);
    }
#ifdef _WIN32
    lines.push_back("- Open tarvelw.exe");
#else
    // The program here is no Windows executable; a portable copy has no entry in the desktop's menu.
    lines.push_back(places.portable ? "- Open tarvelin-gui" : "- Open tarvelin-gui (Tarvelin in the desktop's menu)");
#endif
    lines.push_back("- Press \"Make Rom\" button to create menu rom");
    if (places.romfile.empty()) {
        lines.push_back("- Flash KestrixMenu.gba, written beside the roms");
    } else {
        // The bare name is enough only when the menu ROM has its default place in a portable
        // copy's directory; otherwise the full path is shown.
        lines.push_back(places.portable && places.romfile == dir + std::string(kStartupMenuRomName)
                            ? "- Flash KestrixMenu.gba"
                            : "- Flash " + places.romfile);
    }
    if (!places.portable) lines.push_back("- Settings and custom names are kept in " + dir);
    return lines;
}

}  // namespace tarvelin
