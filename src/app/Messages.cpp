#include "app/Messages.h"

#include "common/Texts.h"

#include <filesystem>

#include "app/SplitBuild.h"
#include "catalogue/GameVersions.h"
#include "common/FileProbe.h"
#include "common/Version.h"
#include "menurom/CartridgeFit.h"
#include "settings/ProgramFiles.h"
#include "settings/Settings.h"
#include "splash/Splash.h"

namespace tarvelin {

std::string SplashLengthWarning(uint64_t length) {
    return "Splash File Left Out: It Is " + std::to_string(length) + " Bytes Long, Not " + std::to_string(kSplashBytes);
}

std::string RomChangedMessage(const std::string& fileName) {
    return "Rom File Changed Since The Last Refresh:\n" + fileName + "\nRefresh And Make Rom Again";
}

std::string LeftOutMessage(const RomCatalogue& catalogue, const std::vector<LeftOutEntry>& leftOut) {
    std::string text = "Roms Left Out Of The Menu Rom:";
    for (const LeftOutEntry& entry : leftOut) {
        text += "\n" + catalogue.entries[entry.index].fileName;
        text += entry.why == EntryOutcome::NotAnImage ? " (not an iNES image)" : " (cannot be read)";
    }
    return text;
}

std::string RomTooLargeForCartMessage(const std::string& fileName, int64_t length, int64_t cartSize) {
    return "Rom Too Large For The Cartridge:\n" + fileName + "\nWith the emulator image it comes to " +
           std::to_string(length) + " bytes, over the " + std::to_string(cartSize) + " bytes (" +
           std::to_string(cartSize / kMebibyte) + " MiB) of the cartridge size. Nothing was written.";
}

std::string SplitBuiltMessage(const std::vector<SplitFile>& files) {
    std::string text = "Done!\n" + CountOf(files.size(), "Menu Rom", "Menu Roms") + ":";
    for (const SplitFile& file : files)
        text += "\n" + std::filesystem::path(file.path).filename().string() + ": " +
                CountOf(static_cast<std::size_t>(file.roms), "Rom", "Roms") + ", " + std::to_string(file.length) +
                " bytes";
    return text;
}

std::string OtherVersionsQuestion(std::size_t count, const std::string& regions) {
    return "Exclude " + CountOf(count, "Rom", "Roms") + " That " +
           (count == 1 ? "Is Another Version" : "Are Other Versions") +
           " Of A Game?\nKept of each game: the preferred region (" + regions +
           "), a verified dump, the newest revision.\nInclude takes a Rom back.";
}

std::string OtherVersionsDetail(const RomCatalogue& catalogue, const VersionPlan& plan) {
    std::string text;
    for (const OtherVersion& other : plan.excluded)
        text += (text.empty() ? "" : "\n") + catalogue.entries[other.index].fileName + " (keeping " +
                catalogue.entries[other.kept].fileName + ")";
    return text;
}

namespace {

// What a drop leaves aside, a line each.
std::string SkippedLines(std::size_t alreadyThere, std::size_t ignored) {
    std::string skipped;
    if (alreadyThere > 0)
        skipped += "\n" + CountOf(alreadyThere, "file is", "files are") + " already there, not overwritten.";
    if (ignored > 0) skipped += "\n" + CountOf(ignored, "item is", "items are") + " not .nes, .zip or .7z, ignored.";
    return skipped;
}

}  // namespace

std::string CopyRomsQuestionText(const std::string& romFolder, std::size_t copies, std::size_t alreadyThere,
                                 std::size_t ignored) {
    return "Copy " + CountOf(copies, "Rom File", "Rom Files") + " Into " + romFolder + "?" +
           SkippedLines(alreadyThere, ignored);
}

std::string NothingToCopyText(const std::string& romFolder, std::size_t alreadyThere, std::size_t ignored) {
    return "Nothing To Copy Into " + romFolder + SkippedLines(alreadyThere, ignored);
}

std::string CopyFailedText(const std::string& romFolder, const std::vector<std::string>& failedNames) {
    std::string text = "Unable To Copy Into " + romFolder + ":";
    for (const std::string& name : failedNames) text += "\n" + name;
    return text;
}

std::string DirectoryInUseMessage(const std::string& dir) {
    return "The Program Directory Is In Use By Another Tarvelin:\n" + dir;
}

std::string LockUnavailableMessage(const std::string& problem) {
    return "Unable To Lock The Program Directory:\n" + problem;
}

std::string PathTooLongMessage(const std::string& path) { return "Path Too Long For Its Setting\n" + path; }

std::string NotTakenSummary(std::size_t count) { return CountOf(count, "file", "files") + " not taken"; }

std::string NotTakenDetail(const std::vector<NotTakenFile>& notTaken) {
    std::string text;
    for (const NotTakenFile& file : notTaken)
        text += (text.empty() ? "" : "\n") + file.name + ": " + NotTakenText(file);
    return text;
}

std::string WindowDetail(const std::string& text, const Settings& settings) {
    const auto is = [&text](const Message& message) { return text == message.text; };
    if (is(kMessageKestrixNotFound) || is(kMessageNoKestrix)) return "Looked for " + settings.kestrix;
    if (is(kMessageUnableToReadPath)) return "The Rom Path: " + settings.rompath;
    if (is(kMessageNoSplash)) return "Looked for " + settings.splashfile;
    if (is(kMessageNoMainDatabase)) return "Looked for " + settings.varsfile;
    if (is(kMessageUnableToOpenOutput) || is(kMessageUnableToWriteOutput))
        return "The Output Rom File: " + settings.romfile;
    if (is(kMessageRomBuilt)) {
        const auto length = RegularFileLength(settings.romfile);
        return "Written to " + settings.romfile + (length ? " (" + std::to_string(*length) + " bytes)" : "");
    }
    return {};
}

std::string CommandLineHint(const std::string& text, const Settings& settings, const std::string& programDir) {
    const auto is = [&text](const Message& message) { return text == message.text; };
    const auto startsWith = [&text](const std::string& start) { return text.rfind(start, 0) == 0; };
    const std::string setKestrix = "; set another with: tarvelin set kestrix PATH";
    const std::string setRomfile = "; or set another with: tarvelin set romfile PATH";
    if (is(kMessageKestrixNotFound)) return "looked for " + settings.kestrix + setKestrix;
    if (is(kMessageNoKestrix)) return "looked for " + settings.kestrix + "; a build needs it" + setKestrix;
    if (is(kMessageUnableToReadPath))
        return "could not list " + settings.rompath + "; set the ROM folder with: tarvelin set rompath DIR";
    if (is(kMessageUnableToOpenOutput))
        return "could not create " + settings.romfile + "; check that its folder is there and can be written" +
               setRomfile;
    if (is(kMessageUnableToWriteOutput))
        return "writing " + settings.romfile + " failed; check the free space there" + setRomfile;
    if (is(kMessageUnableToSaveCustom))
        return "could not write " + ProgramFilePath(programDir, ProgramFile::CustomDatabase) +
               "; check that the folder can be written";
    if (is(kMessageUnableToSaveIni))
        return "could not write " + ProgramFilePath(programDir, ProgramFile::Settings) +
               "; check that the folder can be written";
    if (is(kMessageUnableToSaveConfig))
        return "could not write " + ProgramFilePath(programDir, ProgramFile::Config) +
               "; check that the folder can be written and that the file holds only comments and name=value lines";
    if (is(kMessageNoMainDatabase))
        return "looked for " + settings.varsfile +
               "; lookupname and usevars stay off; set the path with: tarvelin set varsfile PATH";
    if (is(kMessageNoSplash))
        return "looked for " + settings.splashfile +
               "; usesplash stays off; make one with: tarvelin splash import IMAGE, or set the path with: tarvelin "
               "set splashfile PATH";
    if (is(kMessageOutputIsInput))
        return "the romfile must be none of the files that a build reads or the program keeps; set another with: "
               "tarvelin set romfile PATH";
    const std::string splashLength = SplashLengthWarning(0);
    const std::string romChanged = RomChangedMessage("");
    if (startsWith(splashLength.substr(0, splashLength.find(':'))))
        return settings.splashfile + " is not one 240 x 160 screen; make one with: tarvelin splash import IMAGE";
    if (startsWith(romChanged.substr(0, romChanged.find('\n'))))
        return "run the command again: it scans the ROM path anew";
    if (is(kMessageRomBuilt)) {
        const auto length = RegularFileLength(settings.romfile);
        if (!length) return "the menu ROM is " + settings.romfile;
        return "the menu ROM is " + settings.romfile + " (" + std::to_string(*length) + " bytes)";
    }
    return {};
}

std::string LicenceText() {
    return std::string("Tarvelin ") + kVersion +
           "\nCopyright (c) 2026 the Tarvelin developers\n"
           "Free software under the MIT License, whose text comes with it.";
}

std::string ThirdPartyLicencesText() {
    std::string text = "Built with:";
    for (const ThirdPartyLibrary& library : kThirdPartyLibraries)
        text += std::string("\n") + library.name + ": " + library.licence + " (" + library.use + ")";
    return text;
}

}  // namespace tarvelin
