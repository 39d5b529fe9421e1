#include "cli/RomSelector.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/RomEdits.h"
#include "app/Saves.h"
#include "catalogue/RomIdentity.h"
#include "cli/RomView.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"

namespace tarvelin {

namespace {

bool AllOf(std::string_view text, bool (*test)(char)) {
    if (text.empty()) return false;
    for (char c : text)
        if (!test(c)) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

RomSelection SelectRom(const RomCatalogue& catalogue, std::string_view selector) {
    RomSelection selection;
    const int count = catalogue.count();
    if (selector.size() < 8 && AllOf(selector, IsDigit)) {
        const long line = std::stol(std::string(selector));
        if (line >= 1 && line <= count) {
            selection.index = static_cast<int>(line - 1);
        } else {
            selection.error = "there is no line " + std::string(selector) + " in the list (it has " +
                              std::to_string(count) + (count == 1 ? " line)" : " lines)");
        }
        return selection;
    }
    const bool isCrc = selector.size() == 8 && AllOf(selector, IsHexDigit);
    const std::string key = isCrc ? FoldAscii(selector) : std::string();
    std::vector<int> found;
    for (int i = 0; i < count; ++i) {
        const RomEntry& entry = catalogue.entries[i];
        if (isCrc ? CrcKeyText(entry.crc) == key : entry.fileName == selector) found.push_back(i);
    }
    if (found.size() == 1) {
        selection.index = found.front();
    } else if (found.empty()) {
        selection.error = std::string(isCrc ? "no ROM has the CRC key " : "no ROM has the file name ") + "\"" +
                          std::string(selector) + "\"";
    } else {
        selection.error = "the CRC key " + key + " belongs to " + std::to_string(found.size()) +
                          " ROMs; name one by its file name or line number:";
        for (int i : found) selection.error += "\n  " + std::to_string(i + 1) + "  " + catalogue.entries[i].fileName;
    }
    return selection;
}

int RunRomCommand(const GlobalOptions& global, const std::string& selector,
                  const std::function<void(AppState&, int)>& apply) {
    Session session(global);
    if (!session.LockForChanges()) return kExitFailed;
    if (!session.LoadAndScan()) return kExitFailed;
    const RomSelection selection = SelectRom(session.state.catalogue, selector);
    if (selection.index < 0) {
        PrintError(selection.error);
        return kExitFailed;
    }
    SelectEntry(session.state.catalogue, selection.index);
    apply(session.state, selection.index);
    // An edit that the full custom database could not take is no change at all.
    if (HasUnconfirmedEdits(session.state.catalogue.entries[selection.index])) {
        session.report.ShowMessage(kMessageCustomDatabaseFull);
        return kExitFailed;
    }
    if (!SaveCustomDatabaseOrWarn(session.state, session.report)) return kExitFailed;
    std::fputs(RomInfoText(session.state.catalogue.entries[selection.index]).c_str(), stdout);
    return kExitOk;
}

}  // namespace tarvelin
