/*
 * Looks a mapper number up by linear scan, and builds the five start-up paths from one directory,
 * each passed through FirstChars with kPathMax.
 */
#include "settings/Settings.h"

#include "common/Paths.h"
#include "common/Texts.h"
#include "settings/ProgramFiles.h"

namespace tarvelin {

bool MapperTable::Supports(uint32_t mapper) const {
    // Compared as unsigned, so a listed -1 matches 0xFFFFFFFF; an empty table matches nothing.
    for (int32_t value : values)
        if (static_cast<uint32_t>(value) == mapper) return true;
    return false;
}

// programDir must end with the path separator, since the names are appended directly.
void SetStartupPaths(Settings& settings, const std::string& programDir) {
    settings.rompath = FirstChars(programDir, kPathMax);
    settings.romfile = FirstChars(programDir + std::string(kStartupMenuRomName), kPathMax);
    settings.kestrix = FirstChars(programDir + std::string(kStartupEmulatorName), kPathMax);
    settings.varsfile = FirstChars(ProgramFilePath(programDir, ProgramFile::MainDatabase), kPathMax);
    settings.splashfile = FirstChars(programDir + std::string(kStartupSplashName), kPathMax);
}

}  // namespace tarvelin
