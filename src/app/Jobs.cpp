#include "app/Jobs.h"

#include "app/MenuOrder.h"
#include "app/OptionsEdit.h"
#include "app/Saves.h"
#include "app/ScanCacheFiles.h"

#include "catalogue/PathScan.h"
#include "common/FileProbe.h"
#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"
#include "menurom/MenuList.h"
#include "menurom/MenuRomWriter.h"
#include "settings/IniFile.h"

namespace tarvelin {

void LoadSettingsWorker(AppState& state, JobReport& report) {
    report.SetStatusTitle(kTitleLoadingSettings);
    report.DisableControls();
    state.iniUnderstood = ReadSettings(state.IniPath(), state.settings, state.mappers) != IniRead::NotUnderstood;
    // The main database is looked for where the file just read says.
    LoadMainDatabase(state.settings.varsfile, state.mainDatabase, state.settings);
    LoadCustomDatabase(state.CustomDatabasePath(), state.customDatabase);
    MeasureEmulatorImage(state);
    LoadConfig(state);
    report.NotifyJobFinished();
}

bool LoadPathWorker(AppState& state, JobReport& report, RomListView* list) {
    if (list) list->ShowRomPath(state.settings.rompath);
    report.SetStatusTitle(kTitleLoadingPath);
    report.DisableControls();
    if (list) list->ClearRomList();
    ClearCatalogue(state.catalogue);
    state.notTaken.clear();

    ScanResult scan = ScanRomPathCached(
        {state.settings, state.mappers, state.mainDatabase, state.customDatabase},
        [&](int percent) { report.SetProgress(percent); },
        state.config.On("scancache") ? state.scanCacheDir : std::string());
    state.romPathListed = scan.listed;
    state.romFolderStamps = std::move(scan.stamps);
    if (!scan.listed) {
        report.ShowMessage(kMessageUnableToReadPath);
        report.NotifyJobFinished();
        return false;
    }
    RomCatalogue& catalogue = state.catalogue;
    catalogue.entries = std::move(scan.entries);
    state.notTaken = std::move(scan.notTaken);
    SortByTitle(catalogue);
    ApplyMenuOrder(catalogue, LoadMenuOrder(state.OrderPath()));
    catalogue.selected = catalogue.count() > 0 ? 0 : -1;
    if (list) {
        RefreshRomList(state, *list);
        list->SelectRomListLine(0);
        list->SetNameBox(catalogue.selected >= 0 ? catalogue.entries[catalogue.selected].current.title : std::string());
        list->ShowRomInfo();
    }
    report.NotifyJobFinished();
    return true;
}

bool RefuseOutputOverInput(const AppState& state, JobReport& report, const std::vector<std::string>& outputs) {
    // The menu ROM must not replace a file that goes into it or that the program keeps.
    std::vector<std::string> inputs = FilesTheOutputMustNotBe(state.settings, state.programDir);
    for (const RomEntry& entry : state.catalogue.entries) inputs.push_back(state.settings.rompath + entry.fileName);
    if (FirstSameFile(outputs, inputs) < 0) return false;
    report.ShowMessage(kMessageOutputIsInput.text, kCaptionError, MessageStyle::OkExclamation);
    report.NotifyJobFinished();
    return true;
}

BuildProgress BuildProgressTo(JobReport& report, int part, int parts) {
    return {.stage =
                [&report](BuildStage stage) {
                    report.SetStatusTitle(stage == BuildStage::AddingRoms ? kTitleAddingRoms : kTitlePadding);
                },
            .percent = [&report, part, parts](int percent) { report.SetProgress((100 * part + percent) / parts); }};
}

BuildResult BuildRomWorker(AppState& state, JobReport& report, RomListView* list) {
    report.SetStatusTitle(kTitleAddingKtrx);
    report.DisableControls();
    if (RefuseOutputOverInput(state, report, {state.settings.romfile})) {
        BuildResult refused;
        refused.status = BuildStatus::OutputIsInput;
        return refused;
    }
    const BuildResult result = WriteMenuRom(state.catalogue, state.settings, BuildProgressTo(report, 0, 1));
    ReportBuildEnd(state, report, list, result, kMessageRomBuilt.text);
    return result;
}

void ReportBuildEnd(AppState& state, JobReport& report, RomListView* list, const BuildResult& result,
                    const std::string& builtText) {
    if (result.status == BuildStatus::UnableToOpenOutput || result.status == BuildStatus::EmulatorImageNotFound) {
        report.ShowMessage(result.status == BuildStatus::UnableToOpenOutput ? kMessageUnableToOpenOutput
                                                                            : kMessageKestrixNotFound);
        report.NotifyJobFinished();
        return;
    }
    // A splash that could not be taken is left out, and the option goes off with it.
    if (result.splash != SplashOutcome::Written) state.settings.usesplash = 0;
    if (result.splash == SplashOutcome::WrongLength)
        report.ShowMessage(SplashLengthWarning(result.splashLength), kCaptionWarning, MessageStyle::OkExclamation);
    if (list) RefreshRomList(state, *list);
    if (result.status == BuildStatus::RomChanged) {
        report.ShowMessage(RomChangedMessage(state.catalogue.entries[result.changed].fileName), kCaptionError,
                           MessageStyle::OkExclamation);
    } else if (result.status == BuildStatus::UnableToWriteOutput) {
        report.ShowMessage(kMessageUnableToWriteOutput);
    } else {
        if (!result.leftOut.empty())
            report.ShowMessage(LeftOutMessage(state.catalogue, result.leftOut), kCaptionWarning,
                               MessageStyle::OkExclamation);
        report.ShowMessage(builtText, kMessageRomBuilt.caption, kMessageRomBuilt.style);
    }
    report.NotifyJobFinished();
}

void RefreshRomList(const AppState& state, RomListView& list) {
    list.ClearRomList();
    list.AddRomListLines(RomListLines(state.catalogue, state.settings, state.listMode));
    const OutputTotals totals = ComputeOutputTotals(state.catalogue, state.settings, state.emulatorImageSize);
    list.ShowOutputInfo(totals.countText, totals.sizeText, totals.unitText);
    const int selected = state.catalogue.selected;
    list.SelectRomListLine(selected >= 0 && selected < state.catalogue.count() ? selected : 0);
}

void MeasureEmulatorImage(AppState& state) {
    if (const auto length = RegularFileLength(state.settings.kestrix))
        state.emulatorImageSize = static_cast<int64_t>(*length);
}

}  // namespace tarvelin
