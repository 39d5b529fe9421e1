// `tarvelin list`: the ROM list as the window shows it after start-up, in the Info or the Menu view,
// with the output totals; or everything the scan found, as JSON. A filter of text and marks narrows
// what is shown, never the totals; --report names the files that the scan did not take. Writes no
// file.
#include <cstdio>
#include <numeric>

#include "app/CartridgeReport.h"
#include "app/RomFilter.h"
#include "app/ScanReport.h"
#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/RomView.h"
#include "menurom/CartridgeFit.h"
#include "menurom/MenuList.h"

namespace tarvelin {

namespace {

// What the parser fills in and the command's run reads. menu and json exclude each other, and so
// do json and numbers, since each JSON entry carries its number anyway.
struct ListOptions {
    bool menu = false;
    bool json = false;
    bool numbers = false;
    bool report = false;
    std::string filterText;
    // One word for each mark, already split at the commas: "--mark bad,ovr" gives "bad" and "ovr".
    // MakeFilter checks them.
    std::vector<std::string> markNames;
    // As typed, and empty when the option is not given; ApplyCartSize takes it after the scan.
    std::string cartSize;
};

// Wide enough for the largest catalogue, so that every list's numbers line up alike.
constexpr int kNumberWidth = 4;
// The printed number is the index plus one, so kMaxRoms itself is the largest, and below 10000 it
// has at most four digits.
static_assert(kMaxRoms < 10000, "selector numbers are printed four wide");

// The filter that the options ask for; false, after the error, for a word that is no mark.
bool MakeFilter(const ListOptions& options, RomFilter& filter) {
    // The text needs no check, as any text is a valid filter. The marks stop at the first unknown
    // word and leave the filter half filled, so the caller must drop it on false.
    filter.text = options.filterText;
    for (const std::string& name : options.markNames) {
        const auto mark = RomMarkFromName(name);
        if (!mark) {
            PrintError("list: \"" + name + "\" is not a mark; use " + ListMarkChoice() + ", comma-separated");
            return false;
        }
        filter.marks.push_back(*mark);
    }
    return true;
}

// Whether the filter narrows anything. It decides both which indices are shown and whether the
// text output ends with its "N of M shown" line.
bool Filters(const RomFilter& filter) { return !filter.text.empty() || !filter.marks.empty(); }

// The catalogue indices to show: those the filter keeps, or all of them.
std::vector<int> ShownIndices(const RomCatalogue& catalogue, const RomFilter& filter) {
    // The results are indices into the whole catalogue, not positions in the shown list, so that a
    // ROM keeps its selector number under a filter.
    if (Filters(filter)) return FilteredIndices(catalogue, filter);
    // For a catalogue of three this gives 0, 1, 2; for an empty one, an empty list.
    std::vector<int> all(static_cast<std::size_t>(catalogue.count()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// "   1  text"; a Menu view's empty line (an excluded ROM) as the bare number, with no blanks after it.
std::string NumberedLine(int number, const std::string& text) {
    // Room for any int: at most eleven characters and the terminating null.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%*d", kNumberWidth, number);
    // Number 12 with the text "Racer" gives "  12  Racer": the number right-aligned to four, then
    // two blanks.
    return text.empty() ? std::string(prefix) : prefix + ("  " + text);
}

// The text form of the report, which PrintJson writes as separate lists instead. An empty report
// still prints a line, so that --report is seen to have run.
void PrintReport(const AppState& state) {
    const ScanReport report = ScanReportOf(state);
    if (report.Empty()) {
        std::printf("No file was left out.\n");
        return;
    }
    for (const std::string& line : ScanReportLines(report, state.catalogue, kSubfoldersHintCommandLine))
        std::printf("%s\n", PrintableText(line).c_str());
}

// Writes the document in one pass: each Key is followed at once by its value, and each Begin needs
// its End, since the writer keeps its nesting levels as it goes. The lines of both views are made
// for the whole catalogue, because shown holds catalogue indices.
int PrintJson(const AppState& state, const std::vector<int>& shown, bool report) {
    const std::vector<std::string> infoLines =
        RomListLines(state.catalogue, ListDisplay::Of(state.settings), ListMode::Info);
    const std::vector<std::string> menuLines =
        RomListLines(state.catalogue, ListDisplay::Of(state.settings), ListMode::Menu);
    const OutputTotals totals =
        ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize);

    // Written as it goes: a tree of thousands of entries would cost more than the scan. The entries
    // and both views' lines stay parallel: index k of each is the same ROM.
    JsonWriter out(stdout);
    out.BeginObject();
    // The size of the whole catalogue; "shown" further down counts what the filter kept.
    out.Key("count").Number(state.catalogue.count());
    // The line that the window selects after a scan: the first, when there is one.
    out.Key("selected").Number(state.catalogue.count() > 0 ? 0 : -1);
    out.Key("emulatorImageSize").Number(state.emulatorImageSize);
    out.Key("entries").BeginArray();
    for (const int index : shown) WriteEntryJson(out, state.catalogue.entries[index], index + 1);
    out.EndArray();
    // Writes two arrays of the same length and order as "entries". The pairs hold pointers, so the
    // line vectors are not copied into the list.
    for (const auto& [key, lines] : {std::pair{"infoLines", &infoLines}, std::pair{"menuLines", &menuLines}}) {
        out.Key(key).BeginArray();
        for (const int index : shown) out.String(JsonText((*lines)[index]));
        out.EndArray();
    }
    // The same texts that the text output prints, taken over the whole catalogue whatever the
    // filter; "estimatedBytes" below gives the estimate as a plain number.
    out.Key("totals").BeginObject();
    out.Key("roms").String(JsonText(totals.countText));
    out.Key("size").String(JsonText(totals.sizeText));
    out.Key("unit").String(JsonText(totals.unitText));
    out.EndObject();
    out.Key("fitsCartridge").Bool(FitsCartridge(totals, state.settings.padsize != 0, state.CartSize()));
    out.Key("cartSize").Number(state.CartSize());
    out.Key("estimatedBytes").Number(static_cast<int64_t>(totals.estimate));
    out.Key("shown").Number(static_cast<int64_t>(shown.size()));
    // These keys are left out without --report, so a reader can tell an empty list from a report
    // that was not asked for. The filter does not narrow them.
    if (report) {
        const ScanReport scan = ScanReportOf(state);
        out.Key("notTaken").BeginArray();
        for (const NotTakenFile& file : scan.notTaken) {
            out.BeginObject();
            out.Key("name").String(JsonText(file.name));
            out.Key("reason").String(JsonText(NotTakenText(file)));
            out.EndObject();
        }
        out.EndArray();
        out.Key("notRoms").BeginArray();
        // The report holds indices for files that are in the catalogue, so their names are looked
        // up there; a file that was not taken has no entry and brings its own name.
        for (const int index : scan.notRoms) out.String(JsonText(state.catalogue.entries[index].fileName));
        out.EndArray();
        out.Key("copies").BeginArray();
        for (const ExactCopy& copy : scan.copies) {
            out.BeginObject();
            out.Key("name").String(JsonText(state.catalogue.entries[copy.index].fileName));
            // copy.index is the copy and copy.first the ROM that it repeats.
            out.Key("copyOf").String(JsonText(state.catalogue.entries[copy.first].fileName));
            out.EndObject();
        }
        out.EndArray();
        out.Key("patchedPastHeader").BeginArray();
        for (const int index : scan.pastHeader) {
            const RomEntry& entry = state.catalogue.entries[index];
            out.BeginObject();
            out.Key("name").String(JsonText(entry.fileName));
            out.Key("size").Number(static_cast<int64_t>(entry.defaults.size));
            out.Key("headerSize").Number(static_cast<int64_t>(entry.headerLength));
            out.EndObject();
        }
        out.EndArray();
        out.Key("subfoldersNotScanned").Number(scan.subfoldersNotScanned);
    }
    out.EndObject();
    // Ends the document with its line end, which the writer's destructor would not add, and writes
    // out what is still buffered before the command returns.
    out.Finish();
    return kExitOk;
}

// Prints the shown lines, then the totals, the warnings, the count of a filtered list and last the
// report. The order puts everything about the whole catalogue after the list itself.
int PrintText(const AppState& state, const ListOptions& options, const std::vector<int>& shown, bool filtered) {
    const std::vector<std::string> lines =
        RomListLines(state.catalogue, ListDisplay::Of(state.settings), options.menu ? ListMode::Menu : ListMode::Info);
    for (const int index : shown) {
        // Made printable before the number is added, so that NumberedLine can tell an empty line
        // by its text.
        const std::string text = PrintableText(lines[index]);
        std::printf("%s\n", (options.numbers ? NumberedLine(index + 1, text) : text).c_str());
    }
    // The totals are those of the whole catalogue: a build takes every ROM, shown or not.
    const OutputTotals totals =
        ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize);
    std::printf("Total Roms: %s\n", totals.countText.c_str());
    std::printf("Total Size: %s%s\n", totals.sizeText.c_str(), totals.unitText.c_str());
    const std::string warning = CartridgeWarning(totals, state.settings.padsize != 0, state.CartSize());
    if (!warning.empty()) std::printf("Warning: %s\n", warning.c_str());
    // Asked for without --report too, so that a list cut at its limit is noticed.
    if (const std::string cut = PastTheLimitWarning(ScanReportOf(state)); !cut.empty())
        std::printf("Warning: %s\n", cut.c_str());
    // Depends on a filter being given, not on its result: a filter that keeps all of 40 ROMs still
    // prints "40 of 40 shown".
    if (filtered) std::printf("%zu of %d shown\n", shown.size(), state.catalogue.count());
    if (options.report) PrintReport(state);
    return kExitOk;
}

}  // namespace

void AddListCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("list", "Scan the ROM path and print the ROM list with the output totals");
    // Shared with the lambda below, because the parser writes into these fields after this
    // function has returned.
    auto options = std::make_shared<ListOptions>();
    auto* menuFlag =
        command->add_flag("--menu", options->menu, "Print the menu as it will look on the GBA instead of the files");
    auto* jsonFlag = command
                         ->add_flag("--json", options->json,
                                    "Print every ROM with all its values, both views and the totals as JSON")
                         ->excludes(menuFlag);
    command->add_flag("--numbers", options->numbers, "Put each ROM's selector number before its line")
        ->excludes(jsonFlag);
    command
        ->add_option("--filter", options->filterText,
                     "Show only the ROMs whose file name, title or full name holds TEXT, in any letter case")
        ->type_name("TEXT");
    // The words are taken as they are and checked in MakeFilter, which gives the command's own
    // message with the marks to choose from.
    command->add_option("--mark", options->markNames, "Show only the ROMs with any of these marks")
        ->delimiter(',')
        ->type_name("MARKS");
    command->add_flag("--report", options->report,
                      "Name the .nes, .zip and .7z files that the scan did not take and why, the files that are no "
                      "ROM, the exact copies, the patched ROMs larger than their headers say and the "
                      "subfolders not scanned");
    AddCartSizeOption(command, options->cartSize);
    // The mark names and the limit are put in from ListMarkNames and kMaxRoms, so the help follows
    // them when they change.
    command->footer(
        "Each line of the file view is a ROM's file name behind its marks: [ex] excluded, [bad] bad dump,\n"
        "[inc] unsupported mapper, [unk] not in the main database, [ovr] over dump, [not] no iNES\n"
        "image (--mark notines; a build leaves it out), [dup] an exact copy of an earlier ROM, [NKB] its\n"
        "size (with showsize on). The line number of a ROM is what the other commands take as SELECTOR;\n"
        "--numbers prints it.\n"
        "--filter and --mark (" +
        ListMarkNames(", ") +
        "; a ROM with any one of them is kept) narrow\n"
        "the lines as the window's filter does: each keeps its number, the totals stay those of every\n"
        "ROM (a build takes them all), and a line \"N of M shown\" follows them.\n"
        "A warning line follows the totals when the menu ROM would pass the cartridge size: --cart-size,\n"
        "else the one kept by `tarvelin set cartsize`, else the 32 MiB that a GBA cartridge can address\n"
        "(\"fitsCartridge\" and \"cartSize\" in the JSON); and one when the folder holds more than the\n" +
        std::to_string(kMaxRoms) + " files that the list takes (the first " + std::to_string(kMaxRoms) +
        " names in byte order; --report names the rest).\n"
        "Exit status 1 when the ROM path cannot be read, 2 for a word that is no mark.\n\n"
        "Examples:\n"
        "  tarvelin list\n"
        "  tarvelin list --menu --numbers\n"
        "  tarvelin list --numbers --filter racer\n"
        "  tarvelin list --mark bad,ovr --report\n"
        "  tarvelin list --cart-size 8M\n"
        "  tarvelin --home ~/gba list --json > roms.json");
    table.Add(command, [&global, options] {
        RomFilter filter;
        // Checked before the session is made, so that a mistyped mark fails at once with the usage
        // status instead of after a whole scan.
        if (!MakeFilter(*options, filter)) return kExitUsage;
        Session session(global);
        if (!session.LoadAndScan()) return session.ScanFailed();
        // Must come before either output, as both judge the cartridge fit by state.CartSize().
        ApplyCartSize(options->cartSize, session.state);
        const AppState& state = session.state;
        // Worked out once after the scan and passed to either output, so that text and JSON show
        // the same ROMs for the same filter.
        const std::vector<int> shown = ShownIndices(state.catalogue, filter);
        if (options->json) return PrintJson(state, shown, options->report);
        return PrintText(state, *options, shown, Filters(filter));
    });
}

}  // namespace tarvelin
