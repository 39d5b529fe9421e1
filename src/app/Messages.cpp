#include "app/Messages.h"

#include "splash/Splash.h"

namespace tarvelin {

std::string SplashLengthWarning(uint64_t length) {
    return "Splash File Left Out: It Is " + std::to_string(length) + " Bytes Long, Not " +
           std::to_string(kSplashBytes);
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

std::string DirectoryInUseMessage(const std::string& dir) {
    return "The Program Directory Is In Use By Another Tarvelin:\n" + dir;
}

std::string PathTooLongMessage(const std::string& path) { return "Path Too Long For Its Setting\n" + path; }

std::string NotTakenSummary(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file not taken" : " files not taken");
}

std::string NotTakenDetail(const std::vector<NotTakenFile>& notTaken) {
    std::string text;
    for (const NotTakenFile& file : notTaken) text += (text.empty() ? "" : "\n") + file.name + ": " + NotTakenText(file.why);
    return text;
}

}  // namespace tarvelin
