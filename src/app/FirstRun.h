// What a first run needs to be told: what is missing before a menu ROM can be made (the guide the
// window shows in the list's place), and where this copy keeps its files (the help's usage lines).
// Both read the state, so the window asks for them only while no job runs.
//
//   for (const SetupGap& gap : SetupGapsOf(state)) ...          // "The ROM folder is not there:"
//   const FilePlaces places = FilePlacesOf(state, executableDir);
#pragma once

#include <string>
#include <vector>

namespace tarvelin {

struct AppState;

// What a build lacks, in the order the guide shows it.
enum class SetupGapKind { NoRomFolder, RomFolderMissing, RomFolderUnreadable, RomFolderEmpty, EmulatorImageMissing };

struct SetupGap {
    SetupGapKind kind;
    std::string text;  // "The ROM folder is not there:"
    std::string path;  // the folder or file it is about; empty for none
    bool operator==(const SetupGap&) const = default;
};

// True for the gaps that choosing the ROM folder mends.
bool IsRomFolderGap(SetupGapKind kind);

// The gaps of the state after its last scan: the ROM folder when no folder is chosen (an installed
// copy's first run), when it is not there or could not be read, or when the scan took nothing from
// it; the emulator image when no regular file is at its path, or when it has none (save for an
// installed copy without a ROM folder, whose image goes beside the ROMs). Empty when a menu ROM can
// be made.
std::vector<SetupGap> SetupGapsOf(const AppState& state);

// Where this copy keeps its files.
struct FilePlaces {
    std::string programDir;  // tarvelw.ini and the databases, with its separator
    std::string rompath, kestrix, romfile;
    // The program directory is the executable's own (a portable copy).
    bool portable = false;
    bool operator==(const FilePlaces&) const = default;
};

FilePlaces FilePlacesOf(const AppState& state, const std::string& executableDir);

// The help's "Basic Usage" lines. A portable copy that keeps its ROMs and emulator image beside the
// program reads as it always has; any other copy is told where its files are.
std::vector<std::string> UsageLines(const FilePlaces& places);

}  // namespace tarvelin
