// The files that the program keeps in its directory, each named once. The paths of the state, the
// options dialog's check that the output names none of them, the undo history and the messages that
// name them all take them from here, so a new file of the program directory is one more row.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/DirectoryLock.h"

namespace tarvelin {

enum class ProgramFile {
    Settings,
    Config,
    MainDatabase,
    CustomDatabase,
    MenuOrder,
    WindowState,
    Lock,
    History,
    SplitRecord,
    Readme
};

struct ProgramFileName {
    ProgramFile file;
    const char* name;
    bool folder;  // a folder, not a file: no output could be written over it
};

inline constexpr std::array kProgramFileNames{
    ProgramFileName{ProgramFile::Settings, "tarvelw.ini", false},
    ProgramFileName{ProgramFile::Config, "tarvelw.cfg", false},
    ProgramFileName{ProgramFile::MainDatabase, "tarvelw.mdb", false},
    ProgramFileName{ProgramFile::CustomDatabase, "tarvelw.cdb", false},
    ProgramFileName{ProgramFile::MenuOrder, "tarvelw.ord", false},
    ProgramFileName{ProgramFile::WindowState, "tarvelw.win", false},
    ProgramFileName{ProgramFile::Lock, kLockFileName, false},  // the next command to lock would empty it
    ProgramFileName{ProgramFile::History, "tarvelw.undo", true},
    // While a split build puts its files in place: which, so that the next start can finish it.
    ProgramFileName{ProgramFile::SplitRecord, "tarvelw.spl", false},
    ProgramFileName{ProgramFile::Readme, "readme.txt", false},
};

// The other files that the start-up paths name in the program directory (see SetStartupPaths).
inline constexpr std::string_view kStartupMenuRomName = "KestrixMenu.gba";
inline constexpr std::string_view kStartupEmulatorName = "kestrix.gba";
inline constexpr std::string_view kStartupSplashName = "splash.raw";

constexpr std::string_view FileNameOf(ProgramFile file) {
    for (const ProgramFileName& row : kProgramFileNames)
        if (row.file == file) return row.name;
    throw "no such file in kProgramFileNames";  // stops the build when used in a constant
}

// programDir (which ends with the path separator) and the file's name.
inline std::string ProgramFilePath(std::string_view programDir, ProgramFile file) {
    return std::string(programDir) + std::string(FileNameOf(file));
}

}  // namespace tarvelin
