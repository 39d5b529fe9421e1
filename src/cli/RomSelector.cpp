#include "cli/RomSelector.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/RomEdits.h"
#include "app/RomFilter.h"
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

// The marks of one --mark ("bad,inc"); false, with the word that is none, for an unknown one.
bool ParseMarks(const std::string& text, std::vector<RomMark>& marks, std::string& unknown) {
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string word = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto mark = RomMarkFromName(word);
        if (!mark) {
            unknown = word;
            return false;
        }
        marks.push_back(*mark);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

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

void AddRomChoiceOptions(CLI::App* command, RomChoice& choice) {
    command->add_option("SELECTOR", choice.selectors, std::string(kSelectorHelp) + "; several name several ROMs");
    command->add_option("--mark", choice.marks, "The ROMs with any of these marks: bad,inc,unk,ex,ovr,small")
        ->type_name("MARKS")
        ->allow_extra_args(false);
    command->add_option("--match", choice.matches, "The ROMs whose file name matches this shell pattern")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    command->add_flag("--all", choice.all, "Every ROM of the list");
}

std::string RomChoiceUsageError(const RomChoice& choice) {
    if (choice.IsEmpty()) return "name the ROMs: a SELECTOR, --mark MARKS, --match GLOB or --all";
    for (const std::string& text : choice.marks) {
        std::vector<RomMark> marks;
        std::string unknown;
        if (!ParseMarks(text, marks, unknown))
            return "\"" + unknown + "\" is not a mark; use bad, inc, unk, ex, ovr or small";
    }
    return {};
}

RomSet SelectRoms(const RomCatalogue& catalogue, const RomChoice& choice) {
    RomSet set;
    std::vector<bool> chosen(catalogue.count(), false);
    for (const std::string& selector : choice.selectors) {
        const RomSelection selection = SelectRom(catalogue, selector);
        if (selection.index < 0) {
            set.error = selection.error;
            return set;
        }
        chosen[selection.index] = true;
    }
    for (const std::string& text : choice.marks) {
        RomFilter filter;
        std::string unknown;
        if (!ParseMarks(text, filter.marks, unknown)) {
            set.error = "\"" + unknown + "\" is not a mark";
            return set;
        }
        const std::vector<int> found = FilteredIndices(catalogue, filter);
        if (found.empty()) {
            set.error = "no ROM has the mark " + text;
            return set;
        }
        for (int i : found) chosen[i] = true;
    }
    for (const std::string& pattern : choice.matches) {
        bool any = false;
        for (int i = 0; i < catalogue.count(); ++i) {
            if (fnmatch(pattern.c_str(), catalogue.entries[i].fileName.c_str(), 0) == 0) {
                chosen[i] = true;
                any = true;
            }
        }
        if (!any) {
            set.error = "no ROM's file name matches \"" + pattern + "\"";
            return set;
        }
    }
    if (choice.all) {
        if (catalogue.count() == 0) {
            set.error = "the list is empty: there is no ROM to change";
            return set;
        }
        std::fill(chosen.begin(), chosen.end(), true);
    }
    for (int i = 0; i < catalogue.count(); ++i)
        if (chosen[i]) set.indices.push_back(i);
    return set;
}

int RunRomCommand(const GlobalOptions& global, const std::string& selector, const RomApply& apply) {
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
        session.report.Show(MessageId::CustomDatabaseFull);
        return kExitFailed;
    }
    if (!session.SaveCustom()) return kExitFailed;
    std::fputs(RomInfoText(session.state.catalogue.entries[selection.index]).c_str(), stdout);
    return kExitOk;
}

int RunRomsCommand(const GlobalOptions& global, const RomChoice& choice, const std::string& verb,
                   const RomApply& apply) {
    if (choice.IsOneRom()) return RunRomCommand(global, choice.selectors.front(), apply);
    return RunChosenRomsCommand(
        global, [&choice](const AppState& state) { return SelectRoms(state.catalogue, choice); },
        {.verb = verb, .dryRunVerb = "", .note = {}}, apply);
}

int RunChosenRomsCommand(const GlobalOptions& global, const RomChooser& choose, const RomsRunTexts& texts,
                         const RomApply& apply) {
    Session session(global);
    if (!session.LockForChanges()) return kExitFailed;
    if (!session.LoadAndScan()) return kExitFailed;
    AppState& state = session.state;
    const RomSet set = choose(state);
    if (!set.error.empty()) {
        PrintError(set.error);
        return kExitFailed;
    }
    const auto line = [&](const std::string& verb, int index) {
        return verb + "  " + std::to_string(index + 1) + "  " + PrintableText(state.catalogue.entries[index].fileName) +
               (texts.note ? texts.note(state, index) : std::string()) + "\n";
    };
    if (!texts.dryRunVerb.empty()) {
        // Nothing is changed or saved: each ROM is named as it would be.
        for (int index : set.indices) std::fputs(line(texts.dryRunVerb, index).c_str(), stdout);
        if (set.indices.empty()) {
            std::fputs("nothing would change\n", stdout);
        } else {
            std::printf("%s would change\n", CountOf(set.indices.size(), "ROM", "ROMs").c_str());
        }
        return kExitOk;
    }
    // Once the custom database is full, the ROMs changed before stay changed and saved, as in the
    // window, and are named; the command fails.
    const SavedRomsChange saved = ChangeRomsAndSave(state, set.indices, [&apply](AppState& state, int index) {
        SelectEntry(state.catalogue, index);
        apply(state, index);
    });
    const std::vector<int>& changed = saved.outcome.changed;
    if (!saved.saved) {
        session.report.Show(saved.messages);
        return kExitFailed;
    }
    for (int index : changed) std::fputs(line(texts.verb, index).c_str(), stdout);
    if (changed.empty()) {
        std::fputs("nothing changed\n", stdout);
    } else {
        std::printf("%zu %s changed\n", changed.size(), changed.size() == 1 ? "ROM" : "ROMs");
    }
    session.report.Show(saved.messages);
    return saved.messages.empty() ? kExitOk : kExitFailed;
}

}  // namespace tarvelin
