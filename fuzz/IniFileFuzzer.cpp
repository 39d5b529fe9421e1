// Fuzzes the INI reader with arbitrary file bytes. Besides memory safety it checks what the reader
// promises: flags are 0 or 1, paths fit their fields, the mapper table its 256 entries, and settings
// written out and read back come back unchanged whenever every line fits the reader's line buffer.
#include <cstdint>
#include <sstream>

#include "FuzzSupport.h"
#include "common/Paths.h"
#include "settings/IniFile.h"

using namespace tarvelin;

namespace {

bool SameSettings(const Settings& a, const Settings& b) {
    return a.number == b.number && a.showsmall == b.showsmall && a.lookupname == b.lookupname &&
           a.cleanlist == b.cleanlist && a.usevars == b.usevars && a.padsize == b.padsize &&
           a.usesplash == b.usesplash && a.usembyte == b.usembyte && a.expert == b.expert && a.showsize == b.showsize &&
           a.rompath == b.rompath && a.kestrix == b.kestrix && a.romfile == b.romfile && a.varsfile == b.varsfile &&
           a.splashfile == b.splashfile;
}

void CheckInvariants(const Settings& settings, const MapperTable& mappers) {
    const int32_t flags[] = {settings.number,  settings.showsmall, settings.lookupname, settings.cleanlist,
                             settings.usevars, settings.padsize,   settings.usesplash,  settings.usembyte,
                             settings.expert,  settings.showsize};
    for (int32_t flag : flags) fuzz::Require(flag == 0 || flag == 1, "a flag is 0 or 1");
    const std::string* paths[] = {&settings.rompath, &settings.kestrix, &settings.romfile, &settings.varsfile,
                                  &settings.splashfile};
    for (const std::string* path : paths) {
        fuzz::Require(path->size() <= kPathMax, "a path fits its field");
        fuzz::Require(path->find('\0') == std::string::npos, "a path holds no NUL");
    }
    fuzz::Require(EndsWithSeparator(settings.rompath), "rompath ends with the separator");
    fuzz::Require(mappers.count() <= kMaxMappers, "the mapper table fits");
}

// Each line of the written file, line end included, fits one read of the INI reader.
bool EveryLineFits(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.size() > 249) return false;  // getline keeps the CR: CR LF is read as one character
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchDir() + "tarvelw.ini";
    fuzz::WriteFile(path, data, size);

    Settings settings;
    SetStartupPaths(settings, "/opt/tarvelin/");
    MapperTable mappers;
    ReadSettings(path, settings, mappers);
    CheckInvariants(settings, mappers);

    const std::string written = FormatSettings(settings, mappers);
    bool lineBreakInPath = false;
    for (const std::string* p :
         {&settings.rompath, &settings.kestrix, &settings.romfile, &settings.varsfile, &settings.splashfile})
        lineBreakInPath |= p->find_first_of("\r\n") != std::string::npos;
    if (lineBreakInPath || !EveryLineFits(written)) return 0;

    fuzz::WriteFile(path, written);
    Settings again;
    SetStartupPaths(again, "/elsewhere/");
    MapperTable mappersAgain;
    ReadSettings(path, again, mappersAgain);
    fuzz::Require(SameSettings(settings, again), "settings survive a write and a read");
    fuzz::Require(mappers.values == mappersAgain.values, "the mapper list survives a write and a read");
    fuzz::Require(FormatSettings(again, mappersAgain) == written, "a second write gives the same bytes");
    return 0;
}
