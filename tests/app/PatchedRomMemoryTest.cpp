// The memory that patched ROMs cost the scan and the build, however large the patches make them: a
// few bytes of BPS patch that make a small ROM 50 MiB, and many large ROMs patched. Each job runs in
// a child of its own, whose peak memory is measured: one patched image at a time in the scan, and
// in the build no more than the budget that its readers share.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "menurom/MenuRomWriter.h"
#include "support/ChildProcess.h"
#include "support/PatchFixtures.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

using testing::InesImage;
using testing::WriteBytes;

constexpr long kMemoryMiB = 1 << 20;

struct PatchedFolder {
    testing::TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());

    PatchedFolder() {
        state.settings.rompath = dir.Dir() + "roms/";
        state.mappers.values = {0};
        std::filesystem::create_directory(state.settings.rompath);
        WriteBytes(state.settings.kestrix, InesImage(1000, 9));
    }
};

struct PatchedCase {
    const char* name;
    std::function<void(PatchedFolder&)> write;
    uint64_t romSize;  // of each entry, patched
    int count;
};

const PatchedCase kPatchedCases[] = {
    {"12 ROMs of 24 KiB, each made 50 MiB by a BPS patch of a few bytes",
     [](PatchedFolder& f) { testing::WriteGrownRoms(f.state.settings.rompath); }, uint64_t{50} << 20, 12},
    {"16 ROMs of 16 MiB, each patched",
     [](PatchedFolder& f) { testing::WriteLargePatchedRoms(f.state.settings.rompath); }, uint64_t{16} << 20, 16},
};

TEST(PatchedRomMemory, TheScanReadsPatchedRomsOneAtATime) {
    for (const PatchedCase& c : kPatchedCases) {
        SCOPED_TRACE(c.name);
        PatchedFolder f;
        c.write(f);
        const long extra = testing::ExtraPeakMemory([&] {
            if (!RunScan(f.state, {}).listed) ::_exit(3);
            for (const RomEntry& entry : f.state.catalogue.entries)
                if (entry.patchFile.empty() || entry.current.size != c.romSize) ::_exit(4);
        });
        EXPECT_GE(extra, 0) << "the scan died or did not patch";
        EXPECT_LT(extra, 128 * kMemoryMiB * testing::kSanitizerMemoryFactor);
    }
}

TEST(PatchedRomMemory, TheBuildsWorkersShareOneBudget) {
    for (const PatchedCase& c : kPatchedCases) {
        SCOPED_TRACE(c.name);
        PatchedFolder f;
        c.write(f);
        ASSERT_TRUE(RunScan(f.state, {}).listed);
        ASSERT_EQ(f.state.catalogue.count(), c.count);
        const long extra = testing::ExtraPeakMemory([&] {
            const BuildOutcome built = RunBuild(f.state, {});
            if (built.result.status != BuildStatus::Written || !built.result.leftOut.empty()) ::_exit(3);
        });
        EXPECT_GE(extra, 0) << "the build died or failed";
        EXPECT_LT(extra, 256 * kMemoryMiB * testing::kSanitizerMemoryFactor);
    }
}

}  // namespace
}  // namespace tarvelin
