// `tarvelin move SELECTOR POSITION`: a ROM to another place in the menu, as the window's arrow buttons
// move it, and the whole order saved in tarvelw.ord so that later scans keep it.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/MenuOrder.h"
#include "app/Saves.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "cli/RomView.h"

namespace tarvelin {

namespace {

// The line that POSITION names in a list of count lines, or -1 when it is no position. A number past
// the end is the last line, as dragging a line below the list puts it there.
int LineOfPosition(const std::string& position, int count) {
    if (position == "first") return 0;
    if (position == "last") return std::max(count - 1, 0);
    if (position.empty() || position.size() > 9 || position.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const long line = std::stol(position);
    if (line < 1) return -1;
    return static_cast<int>(std::min<long>(line, std::max(count, 1)) - 1);
}

}  // namespace

void AddMoveCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("move", "Move a ROM to another place in the menu");
    auto selector = std::make_shared<std::string>();
    auto position = std::make_shared<std::string>();
    auto dryRun = std::make_shared<bool>(false);
    command->add_option("SELECTOR", *selector, kSelectorHelp)->required();
    command
        ->add_option("POSITION", *position,
                     "The ROM's new line number (1 is the first line; a larger one than the list's is its end), "
                     "first or last")
        ->required();
    AddDryRunFlag(command, *dryRun);
    command->footer(
        "The order of every ROM is saved in tarvelw.ord; a ROM added to the folder later goes where its\n"
        "title places it. `tarvelin order` shows the order, `tarvelin order --reset` goes back to title\n"
        "order, `tarvelin undo` takes the move back.\n\n"
        "Examples:\n"
        "  tarvelin move 5 1\n"
        "  tarvelin move 'Gamma Blocks (U) [b1].nes' last");
    table.Add(command, [&global, selector, position, dryRun] {
        if (LineOfPosition(*position, 1) < 0) {
            PrintError("move: \"" + *position + "\" is not a position: give a line number, first or last");
            return kExitUsage;
        }
        Session session(global);
        if (!*dryRun && !session.LockToScan()) return session.ScanFailed();
        if (!session.LoadAndScan()) return session.ScanFailed();
        RomCatalogue& catalogue = session.state.catalogue;
        const RomSelection selection = SelectRom(catalogue, *selector);
        if (selection.index < 0) {
            // "move first 3": the words the wrong way round.
            const bool swapped = *selector == "first" || *selector == "last";
            PrintError(selection.error +
                       (swapped ? "; the ROM comes first and the position second: move " + *position + " " + *selector
                                : std::string()));
            return kExitFailed;
        }
        const int to = LineOfPosition(*position, catalogue.count());
        const std::string fileName = catalogue.entries[selection.index].fileName;
        MoveEntryTo(catalogue, selection.index, to);
        const std::string description =
            "Move " + fileName + " from " + std::to_string(selection.index + 1) + " to " + std::to_string(to + 1);
        if (!*dryRun && !session.Saved(SaveMenuOrderFile(session.state, description))) return kExitFailed;
        std::printf("%s  %d -> %d  %s\n", *dryRun ? "would move" : "moved", selection.index + 1, to + 1,
                    PrintableText(fileName).c_str());
        if (*dryRun) std::printf("%s\n", kDryRunNothingSaved);
        return kExitOk;
    });
}

}  // namespace tarvelin
