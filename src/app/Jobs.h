// The jobs as functions that return what they came to: the start-up load, the ROM path scan and the
// build. They change the state and report their stages and percent through a Progress; they show
// nothing. The window runs them on a worker thread and presents the outcome on its own; the command
// line calls them on its thread and prints the outcome. Snapshot is what the list shows of a state.
//
//   RunLoadSettings(state);
//   const ScanOutcome scan = RunScan(state, progress);
//   for (const Message& message : scan.messages) Show(message);
//   Present(Snapshot(state));
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Messages.h"
#include "menurom/MenuList.h"
#include "menurom/MenuRomWriter.h"

namespace tarvelin {

// What a running job reports: the stage it has come to (the window's caption) and how far it is.
// Either may be empty. They are called on the job's thread. The scan and the builds also look at
// halted before each file: once it is set (from another thread) they stop and say so in their outcome.
struct Progress {
    std::function<void(JobStage)> stage;
    std::function<void(int percent)> percent;  // 0 to 100
    const std::atomic_bool* halted = nullptr;  // none: the job runs to its end

    bool Halted() const { return halted && halted->load(); }
};

// The start-up loading job: tarvelw.ini, the main database at varsfile, tarvelw.cdb, the emulator
// image's length and the cartridge size. It has nothing to show; the scan that follows is the
// caller's to start.
void RunLoadSettings(AppState& state);

struct ScanOutcome {
    bool listed = false;            // false: the ROM path could not be listed, or the scan was stopped
    bool stopped = false;           // halted was set: the catalogue is left empty
    bool noRomFolder = false;       // an installed copy without a ROM folder yet: nothing was listed
    std::vector<Message> messages;  // to show in this order before the job ends
};

// The ROM path scan: the catalogue is refilled, sorted by title and put into the kept menu order; the
// face selects its first ROM (a Snapshot with no line before). A stopped scan leaves it empty, as for
// a ROM path that cannot be listed.
[[nodiscard]] ScanOutcome RunScan(AppState& state, const Progress& progress);

struct BuildOutcome {
    BuildResult result;             // Written once the file is in place
    std::vector<Message> messages;  // to show in this order before the job ends
    // Whether the list is shown again (the splash option may have gone off), after the first
    // listAfter messages.
    bool refreshesList = false;
    std::size_t listAfter = 0;
    // The splash could not be taken: usesplash goes off (ApplyBuildOutcome), and the totals with it.
    bool splashOff = false;
};

// The settings change that a build's outcome carries, made by the face that presents the outcome
// before it shows anything of it: the job itself leaves the settings alone.
void ApplyBuildOutcome(AppState& state, const BuildOutcome& outcome);

// The menu ROM writer with romfile as its output; a build that would write over one of its inputs
// or the program's files is refused before anything is written. A stopped build leaves romfile as it
// was and has no messages.
[[nodiscard]] BuildOutcome RunBuild(AppState& state, const Progress& progress);
// The same for a request of its own (another output, say), the settings left as they are.
[[nodiscard]] BuildOutcome RunBuild(AppState& state, const BuildRequest& request, const Progress& progress);

// What the list shows: its lines in the state's view, the totals, the warning of totals that no
// cartridge holds (empty when they fit), and the line to select: selectedBefore, the line that the
// face had selected (where its ROM stands now), while the list has it, else the first line; -1 for an
// empty list.
struct ListSnapshot {
    std::vector<std::string> lines;
    OutputTotals totals;
    std::string cartridgeWarning;
    int selected = -1;

    bool operator==(const ListSnapshot&) const = default;
};

ListSnapshot Snapshot(const AppState& state, int selectedBefore = -1);

// True when the ROM folder no longer holds the files that the last scan found, as it found them:
// one added, removed or changed, or the folder gone.
bool RomFolderChangedSinceScan(const AppState& state);

// Sets emulatorImageSize to the emulator image's length; unchanged when it cannot be opened.
void MeasureEmulatorImage(AppState& state);

// The parts of a build that the split build shares. OutputOverInputRefusal: the refusal, when one of
// outputs would replace a file that the build reads or the program keeps. BuildProgressTo: the
// writer's progress as the part-th (from 0) of parts files. EndBuild: what follows the writer (the
// splash option going off in the outcome when the splash was left out, the messages in their order, the list shown
// again), with built the message of a build that wrote everything and, when given, failed the message
// of an output that could not be opened or written.
std::optional<Message> OutputOverInputRefusal(const AppState& state, const std::vector<std::string>& outputs);
// What a build reads or the program keeps, that no file the build writes or removes may be: the
// emulator image, the splash, the main database, the program directory's files, the ROMs and their
// patches, the scan cache file.
std::vector<std::string> FilesTheBuildReads(const AppState& state);
// The build's stop, before anything is written, when a file that the scan did not take, or took
// without its patch, is found to be otherwise on a second reading; the cache's record of it is
// dropped.
[[nodiscard]] std::optional<BuildOutcome> ScanFindingProvedWrong(AppState& state);
BuildProgress BuildProgressTo(const Progress& progress, int part, int parts);
BuildOutcome EndBuild(AppState& state, const BuildResult& result, const Message& built,
                      const std::optional<Message>& failed = std::nullopt);

}  // namespace tarvelin
