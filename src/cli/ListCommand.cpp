// `tarvelin list`: the ROM list as the window shows it after start-up, in the Info or the Menu view,
// with the output totals; or everything the scan found, as JSON. Writes no file.
#include <cstdio>

#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/RomView.h"
#include "menurom/CartridgeFit.h"
#include "menurom/MenuList.h"

namespace tarvelin {

namespace {

void PrintLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::printf("%s\n", PrintableText(line).c_str());
}

int PrintJson(const AppState& state) {
    const std::vector<std::string> infoLines = RomListLines(state.catalogue, state.settings, ListMode::Info);
    const std::vector<std::string> menuLines = RomListLines(state.catalogue, state.settings, ListMode::Menu);
    const OutputTotals totals = ComputeOutputTotals(state.catalogue, state.settings, state.emulatorImageSize);

    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const RomEntry& entry : state.catalogue.entries) entries.push_back(EntryJson(entry));
    auto textArray = [](const std::vector<std::string>& lines) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const std::string& line : lines) array.push_back(JsonText(line));
        return array;
    };
    const nlohmann::ordered_json json = {
        {"count", state.catalogue.count()},
        {"selected", state.catalogue.selected},
        {"emulatorImageSize", state.emulatorImageSize},
        {"entries", entries},
        {"infoLines", textArray(infoLines)},
        {"menuLines", textArray(menuLines)},
        {"totals",
         {{"roms", JsonText(totals.countText)},
          {"size", JsonText(totals.sizeText)},
          {"unit", JsonText(totals.unitText)}}},
        {"fitsCartridge", FitsCartridge(totals, state.settings)},
    };
    std::fputs(DumpJson(json).c_str(), stdout);
    return kExitOk;
}

}  // namespace

void AddListCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("list", "Scan the ROM path and print the ROM list with the output totals");
    auto menu = std::make_shared<bool>(false);
    auto json = std::make_shared<bool>(false);
    auto* menuFlag =
        command->add_flag("--menu", *menu, "Print the menu as it will look on the GBA instead of the files");
    command->add_flag("--json", *json, "Print every ROM with all its values, both views and the totals as JSON")
        ->excludes(menuFlag);
    command->footer(
        "Each line of the file view is a ROM's file name behind its marks: [ex] excluded, [bad] bad dump,\n"
        "[inc] unsupported mapper, [unk] not in the main database, [ovr] over dump, [NKB] its size\n"
        "(with showsize on). The line number of a ROM is what the other commands take as SELECTOR.\n"
        "A warning line follows the totals when the menu ROM would pass the 32 MiB that a GBA cartridge\n"
        "can address (\"fitsCartridge\" in the JSON).\n"
        "Exit status 1 when the ROM path cannot be read.\n\n"
        "Examples:\n"
        "  tarvelin list\n"
        "  tarvelin list --menu\n"
        "  tarvelin --home ~/gba list --json > roms.json");
    table.Add(command, [&global, menu, json] {
        Session session(global);
        if (!session.LoadAndScan()) return kExitFailed;
        const AppState& state = session.state;
        if (*json) return PrintJson(state);
        PrintLines(RomListLines(state.catalogue, state.settings, *menu ? ListMode::Menu : ListMode::Info));
        const OutputTotals totals = ComputeOutputTotals(state.catalogue, state.settings, state.emulatorImageSize);
        std::printf("Total Roms: %s\n", totals.countText.c_str());
        std::printf("Total Size: %s%s\n", totals.sizeText.c_str(), totals.unitText.c_str());
        const std::string warning = CartridgeWarning(totals, state.settings);
        if (!warning.empty()) std::printf("Warning: %s\n", warning.c_str());
        return kExitOk;
    });
}

}  // namespace tarvelin
