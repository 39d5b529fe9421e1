// The split build ("Make Roms (Split)...", `tarvelin build --split`): several menu ROMs, each within the
// cartridge size, named after romfile with -1, -2 and so on. Each file is what a plain build of its
// ROMs writes; they replace earlier files of those names only once every one of them is complete.
//
//   const SplitBuildOutcome split = RunSplitBuild(state, progress);
//   for (const SplitFile& file : split.files) ...;
#pragma once

#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/StaleSplitParts.h"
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

[[nodiscard]] SplitBuildOutcome RunSplitBuild(AppState& state, const Progress& progress);

}  // namespace tarvelin
