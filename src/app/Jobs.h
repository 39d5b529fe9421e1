// The three jobs as the window and the command line run them: each calls the core and turns its
// results into the window operations and messages, in the order the program has always shown them.
// A job runs on the job runner's worker thread; the list view is the window's, and the command line,
// which has none, passes nullptr.
//
//   runner.Start([&] { LoadSettingsWorker(state, window); LoadPathWorker(state, window); });
#pragma once

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "menurom/MenuRomWriter.h"

namespace tarvelin {

// The start-up loading job: tarvelw.ini, the main database at varsfile, tarvelw.cdb and the emulator
// image's length. The scan that follows is the caller's to start.
void LoadSettingsWorker(AppState& state, JobReport& report);

// The ROM path scan: the catalogue is refilled, sorted by title and shown with its first ROM
// selected. False when the ROM path could not be listed (after its message).
bool LoadPathWorker(AppState& state, JobReport& report, RomListView* list = nullptr);
inline bool LoadPathWorker(AppState& state, MainWindow& window) { return LoadPathWorker(state, window, &window); }

// The menu ROM writer; its result, whose status is Written after "Done!".
BuildResult BuildRomWorker(AppState& state, JobReport& report, RomListView* list = nullptr);
inline BuildResult BuildRomWorker(AppState& state, MainWindow& window) {
    return BuildRomWorker(state, window, &window);
}

// The parts of a build that the split build shares. RefuseOutputOverInput: true, after the message
// and the job's end, when one of outputs would replace a file that the build reads or the program
// keeps. BuildProgressTo: the writer's progress as the part-th (from 0) of parts files. ReportBuildEnd:
// the messages after the writer, the splash option and the list refreshed, then the job's end;
// builtText is what "Rom Built" says.
bool RefuseOutputOverInput(const AppState& state, JobReport& report, const std::vector<std::string>& outputs);
BuildProgress BuildProgressTo(JobReport& report, int part, int parts);
void ReportBuildEnd(AppState& state, JobReport& report, RomListView* list, const BuildResult& result,
                    const std::string& builtText);

// Rebuilds the ROM list in the state's view and the totals, then restores the selection (the first
// line when none is).
void RefreshRomList(const AppState& state, RomListView& list);

// True when the ROM folder no longer holds the files that the last scan found, as it found them:
// one added, removed or changed, or the folder gone.
bool RomFolderChangedSinceScan(const AppState& state);

// Sets emulatorImageSize to the emulator image's length; unchanged when it cannot be opened.
void MeasureEmulatorImage(AppState& state);

}  // namespace tarvelin
