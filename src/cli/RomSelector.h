// How the per-ROM commands name a ROM, or several, and the runs that they share: load and scan as at
// start-up, find the ROMs, change them as the info panel would, save the custom database once, show
// what changed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "catalogue/RomCatalogue.h"
#include "cli/JsonOutput.h"
#include "cli/Session.h"

namespace tarvelin {

inline constexpr const char* kSelectorHelp =
    "The ROM: its line number in `tarvelin list` (1 is the first line), its CRC key (eight hexadecimal "
    "digits, as `tarvelin rom` shows it) or its file name";

// The help of the options that choose several ROMs, with every mark there is.
std::string ChoiceHelp();

struct RomSelection {
    int index = -1;     // the catalogue index, or -1
    std::string error;  // why none was found
};

// A number of up to seven digits is a line number, eight hexadecimal digits are a CRC key, anything
// else is a file name (every ROM's file name has an extension, so the three never meet).
RomSelection SelectRom(const RomCatalogue& catalogue, std::string_view selector);

// The ROMs that a changing command was given.
struct RomChoice {
    std::vector<std::string> selectors;
    std::vector<std::string> marks;    // each --mark, a comma-separated list of mark names
    std::vector<std::string> matches;  // each --match, a glob on the file name
    bool all = false;
    bool dryRun = false;  // --dry-run: what would change, and nothing saved

    bool IsEmpty() const { return selectors.empty() && marks.empty() && matches.empty() && !all; }
    // One SELECTOR and nothing else: the one-ROM form, which shows the ROM's panel.
    bool IsOneRom() const { return selectors.size() == 1 && marks.empty() && matches.empty() && !all; }
};

// Adds SELECTOR..., --mark, --match, --all and --dry-run to command.
void AddRomChoiceOptions(CLI::App* command, RomChoice& choice);

// Why the choice cannot be run at all (nothing named, a mark that does not exist), or empty.
std::string RomChoiceUsageError(const RomChoice& choice);

struct RomSet {
    std::vector<int> indices;  // ascending, each once
    std::string error;         // set when a selector named no ROM
};

RomSet SelectRoms(const RomCatalogue& catalogue, const RomChoice& choice);

using RomApply = std::function<void(AppState&, int)>;

struct RomsRunTexts {
    std::string action;      // the change as the undo history names it: "Exclude" ("Exclude 5 ROMs")
    std::string verb;        // before each ROM changed: "excluded"
    std::string dryRunVerb;  // before each ROM that a dry run would change: "would exclude"
    // After a ROM's name on its line: " (kept 2 Alpha (U).nes)"; nothing when unset.
    std::function<std::string(const AppState&, int)> note = {};
    // Lines after the count of ROMs changed; nothing when unset.
    std::function<std::string(const AppState&)> after = {};
    // With json: the run is one JSON object on standard output in place of the lines ({"dryRun",
    // "saved", "changed": [{"line", "fileName", ...jsonNote's members}], ...jsonAfter's members}).
    bool json = false;
    std::function<void(JsonWriter&, const AppState&, int)> jsonNote = {};
    std::function<void(JsonWriter&, const AppState&)> jsonAfter = {};
};

// The run of a per-ROM command: apply changes the ROM at index in the state (through the info
// panel's rules), then the custom database is saved, with texts.action for its undo, and the ROM
// shown. A dry run shows the ROM as the change would leave it and saves nothing. Exit status 1 when
// the scan failed, no single ROM matches or the custom database could not be saved.
int RunRomCommand(const GlobalOptions& global, const std::string& selector, const RomsRunTexts& texts, bool dryRun,
                  const RomApply& apply);

// The run of a per-ROM command on a choice: the one-ROM form as RunRomCommand; otherwise apply runs
// on each ROM chosen, one save follows, and each ROM changed is named after texts.verb ("excluded  3
// Gamma.nes"), then their count. Exit status 1, with nothing saved, when a selector names no ROM.
int RunRomsCommand(const GlobalOptions& global, const RomChoice& choice, const RomsRunTexts& texts,
                   const RomApply& apply);

// The ROMs that a command takes, found after the scan.
using RomChooser = std::function<RomSet(const AppState&)>;

// RunRomsCommand's run of several ROMs on the ones that choose picks. A dry run names each ROM that
// would change after texts.dryRunVerb and saves nothing.
int RunChosenRomsCommand(const GlobalOptions& global, const RomChooser& choose, const RomsRunTexts& texts, bool dryRun,
                         const RomApply& apply);

// --dry-run, and --quiet with it: every command that saves takes both.
void AddDryRunFlag(CLI::App* command, bool& dryRun);

// The last line of a dry run, on standard output.
inline constexpr const char* kDryRunNothingSaved = "dry run: nothing was saved";

}  // namespace tarvelin
