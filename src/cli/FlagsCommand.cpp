// `tarvelin flags SELECTOR +ppu -pal ...`: the four emulator flags of a ROM, or of several, switched as
// the info panel's check boxes switch them and confirmed into the custom database.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/FlagCaptions.h"
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "menurom/ListMarks.h"

namespace tarvelin {

namespace {

// "+ppu", "-pal", "+32": the bit, and whether it is switched on. False when the text is none of them.
bool ParseChange(const std::string& text, uint32_t& bit, bool& on) {
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    on = text[0] == '+';
    const std::string name = text.substr(1);
    for (const EmulatorFlag& flag : kEmulatorFlags) {
        if (name == flag.name || name == std::to_string(flag.bit)) {
            bit = flag.bit;
            return true;
        }
    }
    return false;
}

// "ppu, nocpu, pal, memory (or 1, 2, 4, 32)"
std::string FlagNames() {
    std::string names, numbers;
    for (const EmulatorFlag& flag : kEmulatorFlags) {
        names += (names.empty() ? "" : ", ") + std::string(flag.name);
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(flag.bit);
    }
    return names + " (or " + numbers + ")";
}

// The help's table of the flags: "  ppu     1   Enable PPU Hack (1)", and what the follow memory flag means.
std::string FlagLines() {
    std::string lines;
    for (const EmulatorFlag& flag : kEmulatorFlags) {
        char line[96];
        std::snprintf(line, sizeof line, "  %-7s %-3s %s", flag.name, std::to_string(flag.bit).c_str(),
                      PlainLabel(flag).c_str());
        lines += line;
        if (flag.bit == kFlagFollowMemory)
            lines += ": the follow value is a memory value, not a\n              sprite number";
        lines += "\n";
    }
    return lines;
}

// The help's one usage line: the parser would show only [OPTIONS], since the command reads its
// arguments itself. The rest of the help is laid out as every command's.
class FlagsFormatter : public CLI::FormatterBase {
public:
    explicit FlagsFormatter(std::shared_ptr<CLI::FormatterBase> layout) : layout_(std::move(layout)) {}

    std::string make_help(const CLI::App* command, std::string name, CLI::AppFormatMode mode) const override {
        std::string help = layout_->make_help(command, std::move(name), mode);
        const std::size_t found = help.rfind("Usage:", 0) == 0 ? 0 : help.find("\nUsage:");
        if (found == std::string::npos) return help;
        const std::size_t from = found == 0 ? 0 : found + 1;
        const std::size_t end = help.find('\n', from);
        help.replace(from, end == std::string::npos ? std::string::npos : end - from + 1, kUsage);
        return help;
    }

private:
    static constexpr const char* kUsage = "Usage: tarvelin flags [SELECTOR...] [OPTIONS] [--] CHANGE...\n";
    std::shared_ptr<CLI::FormatterBase> layout_;
};

// The ROMs and the changes of the arguments: before a "--" the ROMs, after it the changes. Without
// one, the changes follow one SELECTOR, or --mark, --match and --all alone. False, after the error,
// on wrong usage.
bool SplitArguments(const std::vector<std::string>& arguments, RomChoice& choice, std::vector<std::string>& changes) {
    const auto dash = std::find(arguments.begin(), arguments.end(), "--");
    std::vector<std::string> positionals;
    for (auto it = arguments.begin(); it != dash; ++it) {
        const std::string& argument = *it;
        if (argument == "--all" || argument == "--dry-run") {
            (argument == "--all" ? choice.all : choice.dryRun) = true;
            continue;
        }
        if (argument == "--quiet") continue;  // the command line read it before the command ran
        std::vector<std::string>* list = nullptr;
        std::string name;
        for (const char* option : {"--mark", "--match"}) {
            const std::string prefix = std::string(option) + "=";
            if (argument == option || argument.rfind(prefix, 0) == 0) {
                list = std::string(option) == "--mark" ? &choice.marks : &choice.matches;
                name = option;
            }
        }
        if (!list) {
            positionals.push_back(argument);
        } else if (argument.size() > name.size()) {
            list->push_back(argument.substr(name.size() + 1));
        } else if (++it != dash) {
            list->push_back(*it);
        } else {
            PrintError("flags: " + name + " needs a value");
            return false;
        }
    }
    if (dash != arguments.end()) {
        choice.selectors = positionals;
        changes.assign(dash + 1, arguments.end());
    } else if (!choice.IsEmpty() || positionals.empty()) {
        changes = positionals;
    } else {
        choice.selectors.push_back(positionals.front());
        changes.assign(positionals.begin() + 1, positionals.end());
    }
    // "flags +pal 5": the change was taken for the ROM.
    uint32_t bit = 0;
    bool on = false;
    for (const std::string& selector : choice.selectors) {
        if (ParseChange(selector, bit, on)) {
            std::vector<std::string> words = choice.selectors;
            words.insert(words.end(), changes.begin(), changes.end());
            std::stable_partition(words.begin(), words.end(),
                                  [&](const std::string& word) { return !ParseChange(word, bit, on); });
            std::string example = "tarvelin flags";
            for (const std::string& word : words) example += " " + word;
            PrintError("flags: the ROMs come before the changes, e.g. " + example);
            return false;
        }
    }
    if (const std::string error = RomChoiceUsageError(choice); !error.empty()) {
        PrintError("flags: " + error);
        return false;
    }
    if (changes.empty()) {
        PrintError("flags: give a ROM and at least one change, e.g. tarvelin flags 2 +ppu -pal");
        return false;
    }
    return true;
}

}  // namespace

void AddFlagsCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("flags", "Switch ROMs' emulator flags on (+) or off (-)");
    // "-pal" is a change, not an option: everything after the sub-command is taken as it stands.
    command->prefix_command();
    command->fallthrough(false);
    command->formatter(std::make_shared<FlagsFormatter>(command->get_formatter()));
    command->footer("SELECTOR: " + std::string(kSelectorHelp) +
                    ".\n\n"
                    "OPTIONS: --mark MARKS, --match GLOB, --all: the ROMs with any of these marks (" +
                    ListMarkNames(", ") +
                    "), whose file name matches the shell pattern, or every ROM. SELECTORs and these together\n"
                    "take every ROM that any of them names; one that names no ROM fails the command, and nothing is\n"
                    "changed. The -- before the changes may be left out after one SELECTOR alone, or after the\n"
                    "options alone. --dry-run shows what would change and saves nothing; --quiet prints only errors\n"
                    "and warnings.\n\n"
                    "CHANGE: +NAME switches a flag on, -NAME off; NAME is the flag's name or number:\n" +
                    FlagLines() +
                    "\n"
                    "As with the check boxes, the flags word becomes these four bits alone: any other bit that the\n"
                    "main database gave the ROM is dropped. One SELECTOR shows the ROM after the change; otherwise\n"
                    "each ROM changed is named.\n\n"
                    "Examples:\n"
                    "  tarvelin flags 2 +pal\n"
                    "  tarvelin flags 'Beta Racer (E).nes' +ppu -pal\n"
                    "  tarvelin flags 1a2b3c4d +memory\n"
                    "  tarvelin flags --mark bad +ppu\n"
                    "  tarvelin flags 3 5 7 -- +pal -ppu");
    table.Add(command, [&global, command] {
        RomChoice choice;
        std::vector<std::string> arguments;
        if (!SplitArguments(global.commandWords, choice, arguments)) return kExitUsage;
        struct Change {
            uint32_t bit;
            bool on;
        };
        std::vector<Change> changes;
        for (const std::string& argument : arguments) {
            Change change{};
            if (!ParseChange(argument, change.bit, change.on)) {
                std::string error =
                    "flags: \"" + argument + "\" is not a change; use +NAME or -NAME with NAME one of " + FlagNames();
                if (choice.IsOneRom()) error += "; put -- before the changes of several ROMs";
                PrintError(error);
                return kExitUsage;
            }
            changes.push_back(change);
        }
        const RomsRunTexts texts{
            .action = "Set flags of", .verb = "flags set", .dryRunVerb = "would set flags", .note = {}, .after = {}};
        return RunRomsCommand(global, choice, texts, [&changes](AppState& state, int index) {
            RomMenuInfo& current = state.catalogue.entries[index].current;
            current.flags &= kEmulatorFlagBits;
            for (const Change& change : changes) current.flags = FlagsWith(current.flags, change.bit, change.on);
            ConfirmEdits(state, index);
        });
    });
}

}  // namespace tarvelin
