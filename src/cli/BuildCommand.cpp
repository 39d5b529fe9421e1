// `tarvelin build`: what "Make Rom" does after start-up: the custom database is saved, then the menu
// ROM is written to romfile; with --split, as "Make Roms (Split)..." does, several menu ROMs that each
// fit the cartridge.
#include <cstdio>
#include <optional>
#include <string>

#include "app/CartridgeReport.h"
#include "app/Jobs.h"
#include "app/Messages.h"
#include "app/ScanReport.h"
#include "app/SplitBuild.h"
#include "catalogue/RomCatalogue.h"
#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/SettingNames.h"
#include "common/FileProbe.h"
#include "menurom/CartridgeFit.h"
#include "menurom/MenuRomWriter.h"

namespace tarvelin {

namespace {

struct BuildOptions {
    bool force = false;
    bool split = false;
    std::string cartSize;
    std::optional<std::string> output;  // this build's menu ROM (the parts' base), in place of romfile
    bool json = false;
};

// What a build did, as one JSON object on standard output: {"written", "customDatabaseSaved",
// "files": [{"path", "bytes", and after --split "roms"}], "leftOut": [{"fileName", "why"}]}.
void PrintBuildJson(const AppState& state, const BuildResult& result, bool saved, const std::vector<SplitFile>& files,
                    bool split) {
    JsonWriter out(stdout);
    out.BeginObject();
    out.Key("written").Bool(result.status == BuildStatus::Written);
    out.Key("customDatabaseSaved").Bool(saved);
    out.Key("files").BeginArray();
    for (const SplitFile& file : files) {
        out.BeginObject();
        out.Key("path").String(JsonText(file.path));
        out.Key("bytes").Number(static_cast<int64_t>(file.length));
        if (split) out.Key("roms").Number(file.roms);
        out.EndObject();
    }
    out.EndArray();
    out.Key("leftOut").BeginArray();
    // The message's own words for why.
    const Message leftOut = LeftOutMessage(state.catalogue, result.leftOut);
    for (std::size_t i = 0; i + 1 < leftOut.args.size(); i += 2) {
        out.BeginObject();
        out.Key("fileName").String(JsonText(leftOut.args[i]));
        out.Key("why").String(leftOut.args[i + 1]);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    out.Finish();
}

// The --output path as this build writes it, absolute; empty, after the error, for one that cannot be
// written.
std::string OutputPath(const std::string& output) {
    std::string error;
    const std::string path = StoredPath(*FindPathSetting("romfile"), output, error);
    if (!path.empty()) error = OutputFolderProblem(path);
    if (error.empty()) return path;
    PrintError("build: " + error);
    return {};
}

int BuildOne(Session& session, bool saved, bool json) {
    const AppState& state = session.state;
    session.report.ShowStage(JobStage::AddingKtrx);
    const BuildOutcome outcome = RunBuild(session.state, session.report.JobProgress());
    ApplyBuildOutcome(session.state, outcome);
    session.ShowJobEnd(outcome.messages);
    const BuildResult& result = outcome.result;
    const std::string& romfile = state.settings.romfile;
    if (json) {
        std::vector<SplitFile> files;
        if (result.status == BuildStatus::Written)
            files.push_back({romfile, 0, RegularFileLength(romfile).value_or(0)});
        PrintBuildJson(state, result, saved, files, false);
    }
    if (result.status != BuildStatus::Written) return kExitFailed;
    // The message said where and how large; standard output names the file for a script.
    if (!json) std::printf("%s\n", romfile.c_str());
    // The estimate counts one screen for the splash, whatever the splash file's length.
    if (const auto length = RegularFileLength(romfile)) {
        const std::string tooBig = CartridgeFileWarning(static_cast<int64_t>(*length), state.CartSize());
        if (!tooBig.empty()) PrintError("build: " + tooBig);
    }
    // What was left out was named on standard error; a script must not take the file as whole.
    return saved && result.leftOut.empty() ? kExitOk : kExitFailed;
}

int BuildSplit(Session& session, bool saved, bool json) {
    session.report.ShowStage(JobStage::AddingKtrx);
    const SplitBuildOutcome split = RunSplitBuild(session.state, session.report.JobProgress());
    ApplyBuildOutcome(session.state, split.build);
    session.ShowJobEnd(split.build.messages);
    const bool written = split.build.result.status == BuildStatus::Written;
    if (json)
        PrintBuildJson(session.state, split.build.result, saved, written ? split.files : std::vector<SplitFile>{},
                       true);
    if (!written) return kExitFailed;
    // The message gave each file's ROMs and size; standard output names the files, a line each.
    if (!json)
        for (const SplitFile& file : split.files) std::printf("%s\n", file.path.c_str());
    return saved && split.build.result.leftOut.empty() ? kExitOk : kExitFailed;
}

}  // namespace

void AddBuildCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("build", "Scan the ROM path and write the menu ROM (\"Make Rom\")");
    command->footer(
        "The menu ROM goes to the romfile path (see `tarvelin options`): the emulator image, the splash\n"
        "when usesplash is on, then every ROM that is not excluded, in list order. Exit status 0 after\n"
        "\"Done!\", 1 when the ROM path cannot be read, the custom database could not be saved or the build\n"
        "failed. A menu ROM over the cartridge size (--cart-size, else the one kept by `tarvelin set\n"
        "cartsize`, else the 32 MiB that a GBA cartridge can address) is not written (exit status 1)\n"
        "unless --force is given, and neither is one without a single ROM. Exit status 1 too when a\n"
        "listed ROM was left out (named on standard error) or a ROM file changed since the scan.\n"
        "--split writes several menu ROMs instead, each within the cartridge size: KestrixMenu-1.gba,\n"
        "KestrixMenu-2.gba and so on beside romfile, each with the emulator image, the splash and its\n"
        "share of the ROMs in list order (no ROM is cut in two). A ROM that does not fit even alone is\n"
        "named, and nothing is written.\n"
        "-o FILE (--output) writes this build's menu ROM to FILE, or with --split FILE-1.gba and so on,\n"
        "without keeping it as romfile.\n"
        "Standard output names each file written, a line each; the message on standard error says how\n"
        "large each is and, after --split, how many ROMs it holds, how many of them have a mapper that the\n"
        "emulator does not support ([inc]: they go in, but will not run), and how many files were not\n"
        "taken past the " +
        std::to_string(kMaxRoms) +
        " that the list holds (the build still succeeds).\n\n"
        "Examples:\n"
        "  tarvelin build\n"
        "  tarvelin build --force\n"
        "  tarvelin build --split --cart-size 8M\n"
        "  tarvelin build -o /media/card/menu.gba\n"
        "  tarvelin --home ~/gba --verbose build");
    auto options = std::make_shared<BuildOptions>();
    command->add_flag("--force", options->force, "Write the menu ROM even when it is too big for the cartridge");
    command->add_flag("--split", options->split, "Write several menu ROMs, each within the cartridge size");
    command->add_option("-o,--output", options->output,
                        "Write this build's menu ROM to FILE (with --split, the parts' base name); romfile stays");
    AddCartSizeOption(command, options->cartSize);
    AddQuietFlag(command);
    command->add_flag("--json", options->json,
                      "Print what was written as one JSON object: the files, their sizes, the ROMs left out");
    table.Add(command, [&global, options] {
        Session session(global);
        const std::string output = options->output ? OutputPath(*options->output) : std::string();
        if (options->output && output.empty()) return kExitUsage;
        if (!session.LockToScan()) return session.ScanFailed();
        // A ROM path that cannot be read would give a menu ROM without a single ROM in it.
        if (!session.LoadAndScan()) return session.ScanFailed();
        // Never saved: a build writes no settings.
        if (options->output) session.state.settings.romfile = output;
        ApplyCartSize(options->cartSize, session.state);
        // A script cannot answer a question, so a file that cannot run is refused unless asked for.
        const AppState& state = session.state;
        const OutputTotals totals =
            ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize);
        // Split, every file fits by its plan.
        const std::string warning =
            options->split ? std::string() : CartridgeWarning(totals, state.settings.padsize != 0, state.CartSize());
        if (!warning.empty() && !options->force) {
            PrintError("build: " + warning + " Nothing was written; --force writes it anyway, --split writes several.");
            return kExitFailed;
        }
        // An empty or unmounted folder would replace a good menu ROM with the bare emulator image.
        if (totals.included == 0 && !options->force) {
            PrintError("build: there is no ROM to put into the menu ROM in " + state.settings.rompath +
                       "; nothing was written. --force writes the emulator image alone.");
            return kExitFailed;
        }
        // As "Make Rom" does, the build goes on after a failed save; the command still fails.
        const bool saved = session.Saved(SaveCustomDatabaseFile(state));
        const int status =
            options->split ? BuildSplit(session, saved, options->json) : BuildOne(session, saved, options->json);
        // The menu ROM holds what the list holds; the files past it are only named, never a failure.
        if (const std::string cut = PastTheLimitWarning(ScanReportOf(state)); !cut.empty())
            PrintError("build: warning: " + cut);
        return status;
    });
}

}  // namespace tarvelin
