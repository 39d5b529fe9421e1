// The application state: one per running program (and one per test), owning every table that the
// jobs and the window share, with the list's view (which lines are selected is the face's own). Nothing
// of it is process-wide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/PathScan.h"
#include "catalogue/RomCatalogue.h"
#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"
#include "menurom/MenuList.h"
#include "settings/ConfigTable.h"
#include "settings/ProgramFiles.h"
#include "settings/Settings.h"

namespace tarvelin {

// How the program directory was come to: beside the executable or named by --home, where every start-up
// path lies, or the per-user directory of an installed copy, where none does (app/InstalledPaths.h).
enum class CopyKind { Portable, Installed };

struct AppState {
    Settings settings;
    MapperTable mappers;
    MainDatabase mainDatabase;
    CustomDatabase customDatabase;
    RomCatalogue catalogue;
    // Length of the emulator image when last measured; 0 until the first measurement.
    int64_t emulatorImageSize = 0;
    // The directory of the program's own files, ending with its separator.
    std::string programDir;
    CopyKind copyKind = CopyKind::Portable;
    // The list's view; "Info" at start-up.
    ListMode listMode = ListMode::Info;
    // False when tarvelw.ini is there but could not be understood: it is then never written over.
    bool iniUnderstood = true;
    // The ".nes", ".zip" and ".7z" files that the last scan did not take, and why.
    std::vector<NotTakenFile> notTaken;
    // The folders right below the ROM path that the last scan did not look into (subfolders off).
    int subfoldersNotScanned = 0;
    // False until a scan has listed the ROM path, and after one that could not: a build then would
    // replace a good menu ROM with the bare emulator image.
    bool romPathListed = false;
    // The settings of tarvelw.cfg: the cartridge size, the scan of subfolders and the others that
    // tarvelw.ini has no line for.
    ConfigValues config;
    // False when tarvelw.cfg is there but could not be understood: it is then never written over.
    bool configUnderstood = true;
    // The folder of the scan cache, used while the scancache setting is on; empty for none.
    std::string scanCacheDir;
    // Scans read every file, taking nothing from the cache, and write what they found into it in
    // place of what it held (--no-cache).
    bool scanCacheReadsAnew = false;
    // The ROM files as the last scan found them, to tell when the folder has changed since.
    std::vector<FileStamp> romFolderStamps;

    std::string IniPath() const { return ProgramFilePath(programDir, ProgramFile::Settings); }
    std::string CustomDatabasePath() const { return ProgramFilePath(programDir, ProgramFile::CustomDatabase); }
    std::string OrderPath() const { return ProgramFilePath(programDir, ProgramFile::MenuOrder); }
    std::string WindowStatePath() const { return ProgramFilePath(programDir, ProgramFile::WindowState); }
    std::string ConfigPath() const { return ProgramFilePath(programDir, ProgramFile::Config); }

    // The cartridge that the menu ROM is to fit, in bytes; 32 MiB by default.
    int64_t CartSize() const { return config.Value("cartsize"); }

    // A state for programDir with the start-up paths set, as at program start.
    static AppState ForProgramDir(std::string programDir, CopyKind copyKind = CopyKind::Portable);
};

// What a scan of the state's ROM path reads and classifies against: the settings' options, and those
// of tarvelw.cfg (patches, subfolders, No-Intro titles, PAL from the header).
ScanTables ScanTablesOf(const AppState& state);

}  // namespace tarvelin
