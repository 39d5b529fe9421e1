/*
 * Turns the words of a command line into catalogue indices and runs changes on the ROMs found.
 * Selectors, marks, patterns and --all are resolved against the scanned catalogue, so the scan
 * comes first. The runs then share one order: lock unless it is a dry run, load and scan, choose,
 * apply in memory, save, print. A dry run applies the same change to the state in memory and
 * leaves out the lock and the save.
 */
#include "cli/RomSelector.h"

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
#include "menurom/ListMarks.h"

namespace tarvelin {

namespace {

// Empty text gives false. SelectRom relies on this: an empty selector never reaches std::stol,
// which throws when it finds no digits.
bool AllOf(std::string_view text, bool (*test)(char)) {
    if (text.empty()) return false;
    for (char c : text)
        if (!test(c)) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The marks of one --mark ("bad,inc"); false, with the word that is none, for an unknown one.
bool ParseMarks(const std::string& text, std::vector<RomMark>& marks, std::string& unknown) {
    // For "bad,inc" the first comma is at 3, so the word is "bad" and start becomes 4; no comma
    // follows, so "inc" is the last word. A trailing comma leaves an empty last word, which is
    // looked up like the others. Marks found before an unknown word stay in the vector, so callers
    // must heed the result.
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
    // At most seven digits get here, so std::stol cannot overflow. "1234567" is a line number,
    // while "12345678" has eight characters and is taken as a CRC key. A number outside 1 to
    // count, such as 0, is an error and is not tried as a file name.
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
    // Folding the case lets the key be typed in capitals. A file name is compared exactly as
    // given, case included.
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
        // Several ROMs can share one CRC key. None is picked for the user: the message lists each
        // with its line number, which is a selector that names just one.
        selection.error = "the CRC key " + key + " belongs to " + std::to_string(found.size()) +
                          " ROMs; name one by its file name or line number:";
        for (int i : found)
            selection.error += "\n  " + std::to_string(i + 1) + "  " + PrintableText(catalogue.entries[i].fileName);
    }
    return selection;
}

// The options are bound to the fields of choice by reference and filled during parsing, so choice
// must outlive the parse.
void AddRomChoiceOptions(CLI::App* command, RomChoice& choice) {
    command->add_option("SELECTOR", choice.selectors, std::string(kSelectorHelp) + "; several name several ROMs");
    // Without allow_extra_args(false), an option bound to a vector would also take the words after
    // its value. With it, `--mark bad 3` leaves 3 as a SELECTOR, and a second mark needs a comma
    // or another --mark.
    command->add_option("--mark", choice.marks, "The ROMs with any of these marks: " + ListMarkNames(","))
        ->type_name("MARKS")
        ->allow_extra_args(false);
    command->add_option("--match", choice.matches, "The ROMs whose file name matches this shell pattern")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    command->add_flag("--all", choice.all, "Every ROM of the list");
    AddDryRunFlag(command, choice.dryRun);
}

std::string ChoiceHelp() {
    return "Several ROMs: give several SELECTORs, or --mark MARKS (" + ListMarkNames(", ") +
           ",\ncomma-separated; the ROMs with any of them), --match GLOB (a shell pattern on the file name,\n"
           "e.g. '*(J)*') or --all. Together they take every ROM that any of them names; one that names no\n"
           "ROM fails the command, and nothing is changed. One ROM shows its panel after the change, several\n"
           "a line per ROM changed.";
}

// Needs no catalogue, so it can be called before any scan. The parsed marks are thrown away;
// SelectRoms parses them again.
std::string RomChoiceUsageError(const RomChoice& choice) {
    if (choice.IsEmpty()) return "name the ROMs: a SELECTOR, --mark MARKS, --match GLOB or --all";
    for (const std::string& text : choice.marks) {
        std::vector<RomMark> marks;
        std::string unknown;
        if (!ParseMarks(text, marks, unknown)) return "\"" + unknown + "\" is not a mark; use " + ListMarkChoice();
    }
    return {};
}

RomSet SelectRoms(const RomCatalogue& catalogue, const RomChoice& choice) {
    RomSet set;
    // One flag per ROM joins the different ways of choosing: a ROM named twice is still taken
    // once. The indices are filled only at the very end, so an early return with an error leaves
    // them empty.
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
            if (MatchesWildcard(pattern, catalogue.entries[i].fileName)) {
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
    // Walking the flags gives catalogue order whatever order was typed: the selectors 5 2 5 give
    // the indices 1 and 4.
    for (int i = 0; i < catalogue.count(); ++i)
        if (chosen[i]) set.indices.push_back(i);
    return set;
}

int RunRomCommand(const GlobalOptions& global, const std::string& selector, const RomsRunTexts& texts, bool dryRun,
                  const RomApply& apply) {
    Session session(global);
    // Locking before the load means that the data saved below was also read under the lock.
    if (!dryRun && !session.LockToScan()) return session.ScanFailed();
    if (!session.LoadAndScan()) return session.ScanFailed();
    AppState& state = session.state;
    const RomSelection selection = SelectRom(state.catalogue, selector);
    if (selection.index < 0) {
        PrintError(selection.error);
        return kExitFailed;
    }
    apply(state, selection.index);
    // An edit that the full custom database could not take is no change at all.
    if (HasUnconfirmedEdits(state.catalogue.entries[selection.index])) {
        session.report.Show(MessageId::CustomDatabaseFull);
        return kExitFailed;
    }
    // The test of dryRun comes first, so a dry run never calls the save. The panel is printed only
    // after this step, hence not for a change that failed to save.
    if (!dryRun &&
        !session.Saved(SaveCustomDatabaseFile(state, ChangeDescription(texts.action, state, {selection.index}))))
        return kExitFailed;
    std::fputs(RomInfoText(state.catalogue.entries[selection.index]).c_str(), stdout);
    if (dryRun) std::printf("%s\n", kDryRunNothingSaved);
    return kExitOk;
}

int RunRomsCommand(const GlobalOptions& global, const RomChoice& choice, const RomsRunTexts& texts,
                   const RomApply& apply) {
    // `3` alone takes the panel form, while `3 4` or `--mark bad` takes the list form, even if the
    // mark picks a single ROM. IsOneRom guarantees that front() exists.
    if (choice.IsOneRom()) return RunRomCommand(global, choice.selectors.front(), texts, choice.dryRun, apply);
    return RunChosenRomsCommand(
        global, [&choice](const AppState& state) { return SelectRoms(state.catalogue, choice); }, texts, choice.dryRun,
        apply);
}

namespace {

void PrintChangedJson(const AppState& state, const std::vector<int>& changed, const RomsRunTexts& texts, bool dryRun) {
    JsonWriter out(stdout);
    out.BeginObject();
    out.Key("dryRun").Bool(dryRun);
    // False also for a real run that changed nothing, so a reader can tell it from one that stored
    // something.
    out.Key("saved").Bool(!dryRun && !changed.empty());
    out.Key("changed").BeginArray();
    for (int index : changed) {
        out.BeginObject();
        out.Key("line").Number(index + 1);
        out.Key("fileName").String(JsonText(state.catalogue.entries[index].fileName));
        // The callback adds members to the ROM's still open object. It is tested first because
        // calling an empty std::function throws.
        if (texts.jsonNote) texts.jsonNote(out, state, index);
        out.EndObject();
    }
    out.EndArray();
    if (texts.jsonAfter) texts.jsonAfter(out, state);
    out.EndObject();
    out.Finish();
}

}  // namespace

int RunChosenRomsCommand(const GlobalOptions& global, const RomChooser& choose, const RomsRunTexts& texts, bool dryRun,
                         const RomApply& apply) {
    Session session(global);
    if (!dryRun && !session.LockToScan()) return session.ScanFailed();
    if (!session.LoadAndScan()) return session.ScanFailed();
    AppState& state = session.state;
    const RomSet set = choose(state);
    if (!set.error.empty()) {
        PrintError(set.error);
        return kExitFailed;
    }
    // Once the custom database is full, the ROMs changed before stay changed and saved, as in the
    // window, and are named; the command fails.
    SavedRomsChange done;
    if (dryRun) {
        done.outcome = ChangeRoms(state, set.indices, apply);
        // ChangeRomsAndSave is not called in a dry run, so the message is added here and goes
        // through the same Show calls below.
        if (done.outcome.notKept >= 0) done.save.messages.push_back(MessageId::CustomDatabaseFull);
    } else {
        done = ChangeRomsAndSave(state, set.indices, apply, texts.action);
    }
    const ManyRomsOutcome& outcome = done.outcome;
    if (!done.save.saved) {
        session.report.Show(done.save.messages);
        return kExitFailed;
    }
    if (texts.json) {
        PrintChangedJson(state, outcome.changed, texts, dryRun);
        session.report.Show(done.save.messages);
        // notKept is 0 or more when a ROM's change could not be kept. The status is then a failure
        // even though the ROMs listed were changed.
        return outcome.notKept >= 0 ? kExitFailed : kExitOk;
    }
    const std::string& verb = dryRun ? texts.dryRunVerb : texts.verb;
    std::string lines;
    // Index 2 with the verb "excluded" gives "excluded  3  Gamma.nes", followed by the note if
    // there is one.
    for (int index : outcome.changed)
        lines += verb + "  " + std::to_string(index + 1) + "  " +
                 PrintableText(state.catalogue.entries[index].fileName) +
                 (texts.note ? texts.note(state, index) : std::string()) + "\n";
    std::fputs(lines.c_str(), stdout);
    const char* would = dryRun ? "would change" : "changed";
    if (outcome.changed.empty()) {
        std::printf("nothing %s\n", would);
    } else {
        std::printf("%s %s\n", CountOf(outcome.changed.size(), "ROM", "ROMs").c_str(), would);
    }
    session.report.Show(done.save.messages);
    if (texts.after) std::fputs(texts.after(state).c_str(), stdout);
    return outcome.notKept >= 0 ? kExitFailed : kExitOk;
}

// dryRun is written during parsing, after this function has returned, so the caller must keep it
// alive until then.
void AddDryRunFlag(CLI::App* command, bool& dryRun) {
    command->add_flag("--dry-run", dryRun, "Show what would change, and save nothing");
    AddQuietFlag(command);
}

}  // namespace tarvelin
