// The split build ("Make Roms (Split)...", `tarvelin build --split`): several menu ROMs, each within the
// cartridge size, named after romfile with -1, -2 and so on. Each file is what a plain build of its
// ROMs writes; they replace earlier files of those names only once every one of them is complete, as
// one set (common/FileSet.h) that a record in the program directory carries over a process that was
// killed half-way: the next start of either face finishes it.
//
//   const SplitBuildOutcome split = RunSplitBuild(state, progress);
//   for (const SplitFile& file : split.files) ...;
#pragma once

#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/StaleSplitParts.h"
#include "common/FileSet.h"
#include "menurom/MenuRomWriter.h"
#include "menurom/SplitPlan.h"

namespace tarvelin {

struct SplitFile {
    std::string path;
    int roms = 0;         // the ROMs written into it
    uint64_t length = 0;  // its length in bytes

    bool operator==(const SplitFile&) const = default;
};

struct SplitBuildOutcome {
    SplitPlan plan;
    // build.result is Written once every file is in place; OutputIsInput, or the first failing
    // file's status, with no file written. With plan.tooLarge set nothing was written either, and
    // the status is UnableToWriteOutput.
    BuildOutcome build;
    std::vector<SplitFile> files;  // the files written, in order
    StaleSplitParts stale;         // the parts of an earlier split that the new set left behind
};

// rename: how the parts take their names (common/FileSet.h); tests stop the process at a chosen step.
[[nodiscard]] SplitBuildOutcome RunSplitBuild(AppState& state, const Progress& progress, const FileRename& rename = {});

// Why a part could not be put in place, as the messages give it: the fault in words, or the system's.
std::string FileSetFaultText(FileSetFault fault, const std::string& systemError);

// Where a split build records the set it is putting in place: "tarvelw.spl" in the program directory.
std::string SplitRecordPath(const std::string& programDir);

// Finishes what a split build that was ended while it put its parts in place began (or takes it back
// when a part is gone), as both faces do at start with the program directory locked; the messages
// that say what was done, none when nothing had been begun.
std::vector<Message> FinishInterruptedSplitBuild(const std::string& programDir, const FileRename& rename = {});

}  // namespace tarvelin
