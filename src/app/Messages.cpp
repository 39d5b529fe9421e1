#include "app/Messages.h"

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

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What a drop leaves aside, a line each.
std::string SkippedLines(std::size_t alreadyThere, std::size_t ignored) {
    std::string skipped;
    if (alreadyThere > 0)
        skipped += "\n" + Count(alreadyThere, "file is", "files are") + " already there, not overwritten.";
    if (ignored > 0) skipped += "\n" + Count(ignored, "item is", "items are") + " not .nes or .zip, ignored.";
    return skipped;
}

}  // namespace

std::string CopyRomsQuestionText(const std::string& romFolder, std::size_t copies, std::size_t alreadyThere,
                                 std::size_t ignored) {
    return "Copy " + Count(copies, "Rom File", "Rom Files") + " Into " + romFolder + "?" +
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

std::string PathTooLongMessage(const std::string& path) { return "Path Too Long For Its Setting\n" + path; }

std::string NotTakenSummary(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file not taken" : " files not taken");
}

std::string NotTakenDetail(const std::vector<NotTakenFile>& notTaken) {
    std::string text;
    for (const NotTakenFile& file : notTaken)
        text += (text.empty() ? "" : "\n") + file.name + ": " + NotTakenText(file.why);
    return text;
}

}  // namespace tarvelin
