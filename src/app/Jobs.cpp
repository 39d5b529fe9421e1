#include "app/Jobs.h"

#include <algorithm>
#include <filesystem>

#include "app/CartridgeReport.h"
#include "app/InstalledPaths.h"
#include "app/MenuOrder.h"
#include "app/OptionsEdit.h"
#include "app/SaveHistory.h"
#include "app/Saves.h"
#include "app/ScanCacheFiles.h"
#include "catalogue/PathScan.h"
#include "catalogue/ScanCache.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"
#include "menurom/CartridgeFit.h"
#include "menurom/MenuList.h"
#include "menurom/MenuRomWriter.h"
#include "settings/IniFile.h"

namespace tarvelin {

namespace {

void ReportStage(const Progress& progress, JobStage stage) {
    if (progress.stage) progress.stage(stage);
}

// The ROMs that went into the menu ROM with a mapper the emulator does not support: they will not run.
std::size_t WrittenWithoutSupport(const RomCatalogue& catalogue, const BuildResult& result) {
    std::size_t count = 0;
    for (int i = 0; i < catalogue.count(); ++i) {
        const RomEntry& entry = catalogue.entries[i];
        const bool leftOut =
            std::ranges::any_of(result.leftOut, [i](const LeftOutEntry& left) { return left.index == i; });
        if (GoesIntoMenu(entry) && entry.current.status == DumpStatus::Incompatible && !leftOut) ++count;
    }
    return count;
}

}  // namespace

void RunLoadSettings(AppState& state) {
    state.iniUnderstood = ReadSettings(state.IniPath(), state.settings, state.mappers) != IniRead::NotUnderstood;
    // An installed copy's paths that tarvelw.ini leaves empty lie beside the ROMs.
    FollowRomFolder(state, std::string());
    // The main database is looked for where the file just read says.
    // Without the main database there is nothing to look names and values up in.
    if (!LoadMainDatabase(state.settings.varsfile, state.mainDatabase))
        state.settings.lookupname = state.settings.usevars = 0;
    LoadCustomDatabase(state.CustomDatabasePath(), state.customDatabase);
    MeasureEmulatorImage(state);
    LoadConfig(state);
}

ScanOutcome RunScan(AppState& state, const Progress& progress) {
    ClearCatalogue(state.catalogue);
    state.notTaken.clear();
    state.subfoldersNotScanned = 0;
    if (NoRomFolderYet(state)) {
        // Nothing to list yet: the faces say how to choose a folder, with no error.
        ScanOutcome outcome;
        outcome.noRomFolder = true;
        state.romPathListed = false;
        state.romFolderStamps.clear();
        return outcome;
    }
    ScanResult scan = ScanRomPathCached(
        ScanTablesOf(state),
        [&](int percent) {
            if (progress.percent) progress.percent(percent);
        },
        state.config.On("scancache") ? state.scanCacheDir : std::string(), progress.halted, state.scanCacheReadsAnew);
    ScanOutcome outcome;
    if (scan.stopped) {
        // Only a part of the folder was seen: nothing of it is kept.
        outcome.stopped = true;
        state.romPathListed = false;
        state.romFolderStamps.clear();
        return outcome;
    }
    state.romPathListed = scan.listed;
    state.romFolderStamps = std::move(scan.stamps);
    outcome.listed = scan.listed;
    if (!scan.listed) {
        outcome.messages.push_back(MessageId::UnableToReadPath);
        return outcome;
    }
    RomCatalogue& catalogue = state.catalogue;
    catalogue.entries = std::move(scan.entries);
    state.notTaken = std::move(scan.notTaken);
    state.subfoldersNotScanned = scan.subfoldersNotScanned;
    SortByTitle(catalogue);
    bool orderCut = false;
    ApplyMenuOrder(catalogue, LoadMenuOrder(state.OrderPath(), &orderCut));
    if (orderCut) outcome.messages.push_back(MessageId::MenuOrderCut);
    MarkExactCopies(catalogue);
    return outcome;
}

std::vector<std::string> FilesTheBuildReads(const AppState& state) {
    std::vector<std::string> inputs = FilesTheOutputMustNotBe(state.settings, state.programDir);
    for (const RomEntry& entry : state.catalogue.entries) {
        inputs.push_back(state.settings.rompath + entry.fileName);
        if (!entry.patchFile.empty()) inputs.push_back(state.settings.rompath + entry.patchFile);
    }
    // And the scan cache: a menu ROM there would be taken for a damaged cache and removed.
    if (!state.scanCacheDir.empty()) inputs.push_back(ScanCacheFileFor(state.scanCacheDir, state.settings.rompath));
    return inputs;
}

std::optional<Message> OutputOverInputRefusal(const AppState& state, const std::vector<std::string>& outputs) {
    // The menu ROM must not replace a file that goes into it or that the program keeps.
    const std::vector<std::string> inputs = FilesTheBuildReads(state);
    const bool inCache = std::ranges::any_of(
        outputs, [&](const std::string& output) { return IsScanCacheFile(output, state.scanCacheDir); });
    // Nor go into the undo history, whose list and kept copies it would replace.
    const bool inHistory = !state.programDir.empty() && std::ranges::any_of(outputs, [&](const std::string& output) {
        return IsInSaveHistory(state.programDir, output);
    });
    if (!inCache && !inHistory && FirstSameFile(outputs, inputs) < 0) return std::nullopt;
    return Message(MessageId::OutputIsInputRefused);
}

BuildProgress BuildProgressTo(const Progress& progress, int part, int parts) {
    return {.stage =
                [&progress](BuildStage stage) {
                    ReportStage(progress, stage == BuildStage::AddingRoms ? JobStage::AddingRoms : JobStage::Padding);
                },
            .percent =
                [&progress, part, parts](int percent) {
                    if (progress.percent) progress.percent((100 * part + percent) / parts);
                },
            .halted = progress.halted};
}

namespace {

// A cached finding that a build proved wrong is dropped, so that the next scan reads the file again
// rather than failing the same way for good.
void ForgetProvedWrong(const AppState& state, const std::string& fileName) {
    if (state.config.On("scancache") && !state.scanCacheDir.empty())
        ForgetScanFinding(state.scanCacheDir, state.settings.rompath, fileName);
}

}  // namespace

std::optional<BuildOutcome> ScanFindingProvedWrong(AppState& state) {
    const auto name = FirstRefusalNotFoundAgain(ScanTablesOf(state), state.catalogue.entries, state.notTaken);
    if (!name) return std::nullopt;
    ForgetProvedWrong(state, *name);
    BuildOutcome outcome;
    outcome.result.status = BuildStatus::RomChanged;
    outcome.refreshesList = true;
    outcome.messages.push_back(RomChangedMessage(*name));
    return outcome;
}

BuildOutcome RunBuild(AppState& state, const Progress& progress) {
    return RunBuild(state, BuildRequest::Of(state.settings), progress);
}

BuildOutcome RunBuild(AppState& state, const BuildRequest& request, const Progress& progress) {
    if (auto refusal = OutputOverInputRefusal(state, {request.output})) {
        BuildOutcome refused;
        refused.result.status = BuildStatus::OutputIsInput;
        refused.messages.push_back(std::move(*refusal));
        return refused;
    }
    if (auto wrong = ScanFindingProvedWrong(state)) return std::move(*wrong);
    const BuildResult result = WriteMenuRom(state.catalogue, request, BuildProgressTo(progress, 0, 1));
    return EndBuild(state, result, MessageId::RomBuilt);
}

BuildOutcome EndBuild(AppState& state, const BuildResult& result, const Message& built,
                      const std::optional<Message>& failed) {
    BuildOutcome outcome;
    outcome.result = result;
    // Stopped: nothing was written and nothing changed, so there is nothing to tell.
    if (result.status == BuildStatus::Stopped) return outcome;
    std::vector<Message>& messages = outcome.messages;
    if (result.status == BuildStatus::UnableToOpenOutput || result.status == BuildStatus::EmulatorImageNotFound) {
        messages.push_back(result.status == BuildStatus::EmulatorImageNotFound
                               ? Message(MessageId::KestrixNotFound)
                               : failed.value_or(MessageId::UnableToOpenOutput));
        return outcome;
    }
    // A splash that could not be taken is left out, and the option goes off with it.
    outcome.splashOff = result.splash != SplashOutcome::Written;
    if (result.splash == SplashOutcome::WrongLength) messages.push_back(SplashLengthWarning(result.splashLength));
    outcome.refreshesList = true;
    outcome.listAfter = messages.size();
    if (result.status == BuildStatus::RomChanged) {
        const std::string& fileName = state.catalogue.entries[result.changed].fileName;
        ForgetProvedWrong(state, fileName);
        messages.push_back(RomChangedMessage(fileName));
    } else if (result.status == BuildStatus::UnableToWriteOutput) {
        messages.push_back(failed.value_or(MessageId::UnableToWriteOutput));
    } else {
        if (!result.leftOut.empty()) messages.push_back(LeftOutMessage(state.catalogue, result.leftOut));
        if (const std::size_t count = WrittenWithoutSupport(state.catalogue, result); count > 0)
            messages.push_back(WillNotRunMessage(count));
        messages.push_back(built);
    }
    return outcome;
}

void ApplyBuildOutcome(AppState& state, const BuildOutcome& outcome) {
    if (outcome.splashOff) state.settings.usesplash = 0;
}

ListSnapshot Snapshot(const AppState& state, int selectedBefore) {
    ListSnapshot list;
    list.lines = RomListLines(state.catalogue, ListDisplay::Of(state.settings), state.listMode);
    list.totals = ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize);
    list.cartridgeWarning = CartridgeWarning(list.totals, state.settings.padsize != 0, state.CartSize());
    if (!list.lines.empty())
        list.selected = selectedBefore >= 0 && selectedBefore < state.catalogue.count() ? selectedBefore : 0;
    return list;
}

bool RomFolderChangedSinceScan(const AppState& state) {
    const auto now = StampRomFolder(state.settings.rompath, state.config.On("subfolders"));
    // No stamps means that the folder cannot be listed now, which is a change only if the last
    // scan could list it. A folder that was unreadable then and still is counts as unchanged.
    if (!now) return state.romPathListed;
    return !state.romPathListed || *now != state.romFolderStamps;
}

void MeasureEmulatorImage(AppState& state) {
    if (const auto length = RegularFileLength(state.settings.kestrix))
        state.emulatorImageSize = static_cast<int64_t>(*length);
}

}  // namespace tarvelin
