// `tarvelin dedupe [--prefer U,E,J] [--dry-run]`: one version of each game. The other versions are
// excluded and confirmed into the custom database as `exclude` does it; `include` takes them back.
#include <cstdio>

#include "app/RomEdits.h"
#include "catalogue/GameVersions.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "cli/RomView.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

struct DedupeOptions {
    std::string prefer = kDefaultRegionPreference;
    bool dryRun = false;
};

}  // namespace

void AddDedupeCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("dedupe", "Keep one version of each game, excluding the others");
    auto options = std::make_shared<DedupeOptions>();
    command->add_option("--prefer", options->prefer, "The regions, best first (default U,E,J)")->type_name("REGIONS");
    AddDryRunFlag(command, options->dryRun);
    command->footer(
        "ROMs whose names are equal without their region, version, revision and dump tags are versions\n"
        "of one game: \"Super Mario Bros. (U) [!]\" and \"Super Mario Bros. (E) (PRG1)\". Of each game one\n"
        "is kept, chosen in this order: a bad dump or a ROM of an unsupported mapper only when there is\n"
        "nothing else; the preferred region (a World release counts as every region); a verified dump\n"
        "[!]; the newest version and revision; then the first in list order. Translations ([T+Eng]) are\n"
        "games of their own. ROMs excluded already are left as they are.\n"
        "Each ROM excluded is named with the version kept; `tarvelin include` takes one back.\n"
        "Regions: codes U, E, J, W, F, G, SW, I, A, As, CF, K, C, S, H, B or names such as USA, Europe,\n"
        "Japan, comma-separated.\n\n"
        "Examples:\n"
        "  tarvelin dedupe --dry-run\n"
        "  tarvelin dedupe --prefer E,U,J\n"
        "  tarvelin include 12");
    table.Add(command, [&global, options] {
        std::string error;
        const auto regions = ParseRegionPreference(options->prefer, &error);
        if (!regions) {
            PrintError("dedupe: " + error);
            return kExitUsage;
        }
        auto plan = std::make_shared<VersionPlan>();
        const RomChooser choose = [plan, regions](const AppState& state) {
            *plan = PlanOneVersionEach(state.catalogue, *regions);
            RomSet set;
            for (const OtherVersion& other : plan->excluded) set.indices.push_back(other.index);
            return set;
        };
        const auto note = [plan](const AppState& state, int index) {
            for (const OtherVersion& other : plan->excluded)
                if (other.index == index)
                    return "  (kept " + std::to_string(other.kept + 1) + "  " +
                           PrintableText(state.catalogue.entries[other.kept].fileName) + ")";
            return std::string();
        };
        const RomsRunTexts texts{.action = "Keep one version of each game: exclude",
                                 .verb = "excluded",
                                 .dryRunVerb = "would exclude",
                                 .note = note};
        return RunChosenRomsCommand(global, choose, texts, options->dryRun,
                                    [](AppState& state, int index) { ConfirmExclusion(state, index, true); });
    });
}

}  // namespace tarvelin
