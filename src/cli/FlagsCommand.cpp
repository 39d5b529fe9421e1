// `tarvelin flags SELECTOR +ppu -pal ...`: a ROM's four emulator flags, switched as the info panel's
// check boxes switch them and confirmed into the custom database.
#include "app/RomEdits.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"

namespace tarvelin {

namespace {

struct FlagName {
    const char* name;
    const char* number;
    uint32_t bit;
};

constexpr FlagName kFlagNames[] = {
    {"ppu", "1", kFlagPpuHack},
    {"nocpu", "2", kFlagNoCpuHack},
    {"pal", "4", kFlagPalTiming},
    {"memory", "32", kFlagFollowMemory},
};

// "+ppu", "-pal", "+32": the bit, and whether it is switched on. False when the text is none of them.
bool ParseChange(const std::string& text, uint32_t& bit, bool& on) {
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    on = text[0] == '+';
    const std::string name = text.substr(1);
    for (const FlagName& flag : kFlagNames) {
        if (name == flag.name || name == flag.number) {
            bit = flag.bit;
            return true;
        }
    }
    return false;
}

}  // namespace

void AddFlagsCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("flags", "Switch a ROM's emulator flags on (+) or off (-)");
    // "-pal" is a change, not an option: everything after the sub-command is taken as it stands.
    command->prefix_command();
    command->fallthrough(false);
    command->footer(
        "Usage: tarvelin flags SELECTOR CHANGE...\n\n"
        "SELECTOR: " +
        std::string(kSelectorHelp) +
        ".\n"
        "CHANGE: +NAME switches a flag on, -NAME off; NAME is the flag's name or number:\n"
        "  ppu     1   Enable PPU Hack (1)\n"
        "  nocpu   2   Disable CPU Hack (2)\n"
        "  pal     4   Enable PAL Timing (4)\n"
        "  memory  32  Follow Memory (32): the follow value is a memory value, not a sprite number\n"
        "As with the check boxes, the flags word becomes these four bits alone: any other bit that the\n"
        "main database gave the ROM is dropped.\n\n"
        "Examples:\n"
        "  tarvelin flags 2 +pal\n"
        "  tarvelin flags 'Beta Racer (E).nes' +ppu -pal\n"
        "  tarvelin flags 1a2b3c4d +memory");
    table.Add(command, [&global, command] {
        const std::vector<std::string> arguments = command->remaining();
        if (arguments.size() < 2) {
            PrintError("flags: give a ROM and at least one change, e.g. tarvelin flags 2 +ppu -pal");
            return kExitUsage;
        }
        struct Change {
            uint32_t bit;
            bool on;
        };
        std::vector<Change> changes;
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            Change change{};
            if (!ParseChange(arguments[i], change.bit, change.on)) {
                PrintError("flags: \"" + arguments[i] + "\" is not a change; use +NAME or -NAME with NAME one of " +
                           "ppu, nocpu, pal, memory (or 1, 2, 4, 32)");
                return kExitUsage;
            }
            changes.push_back(change);
        }
        return RunRomCommand(global, arguments[0], [&changes](AppState& state, int index) {
            RomMenuInfo& current = state.catalogue.entries[index].current;
            bool boxes[4];
            for (int i = 0; i < 4; ++i) boxes[i] = (current.flags & kFlagNames[i].bit) != 0;
            for (const Change& change : changes)
                for (int i = 0; i < 4; ++i)
                    if (kFlagNames[i].bit == change.bit) boxes[i] = change.on;
            current.flags = FlagsFromBoxes(boxes[0], boxes[1], boxes[2], boxes[3]);
            ConfirmEdits(state, index);
        });
    });
}

}  // namespace tarvelin
