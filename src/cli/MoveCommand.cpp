// `tarvelin move SELECTOR POSITION`: a ROM to another place in the menu, as the window's arrow buttons
// move it, and the whole order saved in tarvelw.ord so that later scans keep it.
#include <cstdio>
#include <utility>

#include "app/MenuOrder.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "cli/RomView.h"

namespace tarvelin {

void AddMoveCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("move", "Move a ROM to another place in the menu");
    auto selector = std::make_shared<std::string>();
    auto position = std::make_shared<std::string>();
    command->add_option("SELECTOR", *selector, kSelectorHelp)->required();
    command->add_option("POSITION", *position, "The ROM's new line number: 1 is the first line")->required();
    command->footer(
        "The order of every ROM is saved in tarvelw.ord; a ROM added to the folder later goes where its\n"
        "title places it. `tarvelin order` shows the order, `tarvelin order --reset` goes back to title\n"
        "order.\n\n"
        "Examples:\n"
        "  tarvelin move 5 1\n"
        "  tarvelin move 'Gamma Blocks (U) [b1].nes' 3");
    table.Add(command, [&global, selector, position] {
        if (position->empty() || position->size() > 7 ||
            position->find_first_not_of("0123456789") != std::string::npos) {
            PrintError("move: \"" + *position + "\" is not a line number");
            return kExitUsage;
        }
        Session session(global);
        if (!session.LockForChanges()) return kExitFailed;
        if (!session.LoadAndScan()) return kExitFailed;
        RomCatalogue& catalogue = session.state.catalogue;
        const RomSelection selection = SelectRom(catalogue, *selector);
        if (selection.index < 0) {
            PrintError(selection.error);
            return kExitFailed;
        }
        const int to = std::stoi(*position) - 1;
        if (to < 0 || to >= catalogue.count()) {
            PrintError("move: there is no line " + *position + " in the list (it has " +
                       std::to_string(catalogue.count()) + (catalogue.count() == 1 ? " line)" : " lines)"));
            return kExitFailed;
        }
        MoveEntryTo(catalogue, selection.index, to);
        const std::string path = session.state.OrderPath();
        if (!SaveMenuOrder(path, catalogue)) {
            PrintError("move: unable to write " + path);
            return kExitFailed;
        }
        std::printf("moved  %d -> %d  %s\n", selection.index + 1, to + 1,
                    PrintableText(catalogue.entries[to].fileName).c_str());
        return kExitOk;
    });
}

}  // namespace tarvelin
