// `tarvelin dedupe [--prefer U,E,J] [--dry-run]`: one version of each game. The other versions are
// excluded and confirmed into the custom database as `exclude` does it; `include` takes them back.
#include <cstdio>

#include "app/Messages.h"
#include "app/RomEdits.h"
#include "catalogue/GameVersions.h"
#include "cli/Commands.h"
#include "cli/RomSelector.h"
#include "cli/RomView.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

// The parser fills these fields through references it is given when the command is registered, and
// the command's lambda reads them later, after AddDedupeCommand has returned. The object is
// therefore held by a shared_ptr that the lambda keeps.
struct DedupeOptions {
    // The default goes through the same parsing as a typed list, so it has to be valid text for
    // ParseRegionPreference.
    std::string prefer = kDefaultRegionPreference;
    bool dryRun = false;
    bool json = false;
};

// {"line", "fileName"} of a catalogue entry, as a member under key.
void EntryJson(JsonWriter& out, const char* key, const AppState& state, int index) {
    out.Key(key).BeginObject();
    out.Key("line").Number(index + 1);
    out.Key("fileName").String(JsonText(state.catalogue.entries[index].fileName));
    out.EndObject();
}

// The exact copies, left in: excluding a copy would exclude the first with it, since the custom
// database keys by CRC.
std::string CopiesText(const VersionPlan& plan, const AppState& state) {
    // Without copies the text is empty, with no heading left standing over an empty list.
    if (plan.copies.empty()) return std::string();
    std::string text = CountOf(plan.copies.size(), "exact copy", "exact copies") +
                       " of another ROM, left in (excluding one would exclude both); remove the " +
                       (plan.copies.size() == 1 ? "file" : "files") + ":\n";
    // A copy at index 4 of the ROM at index 1 gives "copy  5  PATH  (the same as 2  NAME)". The
    // copy has its full path because it is the file to remove. The folder and the name are joined
    // as they stand, so rompath has to bring its own separator at the end.
    for (const OtherVersion& copy : plan.copies)
        text += "copy  " + std::to_string(copy.index + 1) + "  " +
                PrintableText(state.settings.rompath + state.catalogue.entries[copy.index].fileName) +
                "  (the same as " + std::to_string(copy.kept + 1) + "  " +
                PrintableText(state.catalogue.entries[copy.kept].fileName) + ")\n";
    return text;
}

// Unlike the text form, this writes its key even when there are no copies: a reader of the JSON
// then finds an empty array.
void CopiesJson(JsonWriter& out, const VersionPlan& plan, const AppState& state) {
    out.Key("copies").BeginArray();
    for (const OtherVersion& copy : plan.copies) {
        out.BeginObject();
        out.Key("line").Number(copy.index + 1);
        out.Key("fileName").String(JsonText(state.catalogue.entries[copy.index].fileName));
        out.Key("path").String(JsonText(state.settings.rompath + state.catalogue.entries[copy.index].fileName));
        // The ROM that the copy repeats is nested as an object of its own, so its line and
        // fileName don't clash with the copy's.
        EntryJson(out, "sameAs", state, copy.kept);
        out.EndObject();
    }
    out.EndArray();
}

}  // namespace

// The command's lambda holds global by reference, so global must outlive the run of the command.
void AddDedupeCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("dedupe", "Keep one version of each game, excluding the others");
    auto options = std::make_shared<DedupeOptions>();
    // Completion finds this option by its long name "prefer" and offers region codes for it; under
    // another name it would fall back to file names, as REGIONS lists no choices in braces.
    command->add_option("--prefer", options->prefer, "The regions, best first (default U,E,J)")->type_name("REGIONS");
    AddDryRunFlag(command, options->dryRun);
    command->add_flag("--json", options->json,
                      "Print one JSON object: the ROMs excluded, each with the version kept, and the exact copies");
    // The order of choice told here is carried out through PlanOneVersionEach, so a change to
    // either has to be made in both.
    command->footer(
        "ROMs whose names are equal without their parenthesised groups (region, languages, version,\n"
        "status, special and re-release tags, licence, publisher, board) and dump tags are versions of\n"
        "one game: \"Super Mario Bros. (U) [!]\", \"Super Mario Bros. (E) (PRG1)\", \"Super Mario Bros.\n"
        "(World) (Beta)\" and \"Super Mario Bros. (World) (Switch Online)\". A multicart's serial or\n"
        "board (\"4-in-1 (CK-001)\") keeps its cart apart. Of each game one is kept, chosen in this order: a clean\n"
        "dump (verified [!], plain or alternate [a1]) before hacks [h], overdumps [o], bad dumps [b],\n"
        "pirates [p], trainers [t], fixes [f] and (Beta), (Proto), (Sample), (Demo), (Pirate) and (Hack)\n"
        "releases, and a ROM of an unsupported mapper only when there is nothing else; then the\n"
        "preferred region (a World release counts as every region); then [!] before plain before [a];\n"
        "then the latest version and revision ((Rev 2), (PRG1)); then the original release before a\n"
        "re-release or a collection's copy ((Virtual Console), (Namcot Collection)); then the first in\n"
        "list order.\n"
        "Translations ([T+Eng]) are games of their own. ROMs excluded already are left as they are.\n"
        "Each ROM excluded is named with the version kept; `tarvelin include` takes one back.\n"
        "Exact copies (the same ROM under two names, marked [dup]) are never excluded, since the custom\n"
        "database keys its settings by CRC and would exclude both: they are listed with the files to\n"
        "remove.\n"
        "Regions: codes U, E, J, W, F, G, SW, I, A, As, CF, K, C, S, H, B or names such as USA, Europe,\n"
        "Japan, Taiwan, Hong Kong, comma-separated.\n\n"
        "Examples:\n"
        "  tarvelin dedupe --dry-run\n"
        "  tarvelin dedupe --prefer E,U,J\n"
        "  tarvelin include 12");
    table.Add(command, [&global, options] {
        const RegionPreference regions = ParseRegionPreference(options->prefer);
        // A faulty region list ends the command here, before any ROM is chosen or changed.
        if (regions.fault != RegionPreferenceFault::None) {
            PrintError("dedupe: " + RegionPreferenceFaultText(regions));
            return kExitUsage;
        }
        // One plan is shared by all the lambdas below: choose fills it and the others only read
        // it. Until choose has run it is empty, and the notes and copies would come out empty too.
        auto plan = std::make_shared<VersionPlan>();
        const RomChooser choose = [plan, regions](const AppState& state) {
            *plan = PlanOneVersionEach(state.catalogue, regions.codes);
            RomSet set;
            // Only the excluded versions enter the set that is changed. The copies stay in the
            // plan for the report alone.
            for (const OtherVersion& other : plan->excluded) set.indices.push_back(other.index);
            return set;
        };
        // For a ROM at index 6 whose kept version is at index 2, the note is "  (kept 3  NAME)".
        // An index that the plan does not exclude gets an empty note.
        const auto note = [plan](const AppState& state, int index) {
            for (const OtherVersion& other : plan->excluded)
                if (other.index == index)
                    return "  (kept " + std::to_string(other.kept + 1) + "  " +
                           PrintableText(state.catalogue.entries[other.kept].fileName) + ")";
            return std::string();
        };
        const auto copies = [plan](const AppState& state) { return CopiesText(*plan, state); };
        // Adds "kept" to the object already open for the ROM, and nothing for an index outside the
        // plan. The loop does not stop at a match, so an index listed twice in excluded would
        // write the key twice.
        const auto keptJson = [plan](JsonWriter& out, const AppState& state, int index) {
            for (const OtherVersion& other : plan->excluded)
                if (other.index == index) EntryJson(out, "kept", state, other.kept);
        };
        const auto copiesJson = [plan](JsonWriter& out, const AppState& state) { CopiesJson(out, *plan, state); };
        const RomsRunTexts texts{.action = "Keep one version of each game: exclude",
                                 .verb = "excluded",
                                 .dryRunVerb = "would exclude",
                                 .note = note,
                                 .after = copies,
                                 .json = options->json,
                                 .jsonNote = keptJson,
                                 .jsonAfter = copiesJson};
        // The indices chosen are positions in state.catalogue.entries, and the notes look them up
        // again by the same number, so the entries must keep their order from the choice to the
        // end of the report.
        return RunChosenRomsCommand(global, choose, texts, options->dryRun,
                                    [](AppState& state, int index) { ConfirmExclusion(state, index, true); });
    });
}

}  // namespace tarvelin
