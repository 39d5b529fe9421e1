// Times a split build against a plain build of the same catalogue, and keeping one version of each
// game, on a generated collection (tarvelin_bench_generate).
//
//   tarvelin_bench_generate DIR && tarvelin_split_bench DIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "BenchSupport.h"
#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/RomEdits.h"
#include "app/SplitBuild.h"
#include "catalogue/GameVersions.h"
#include "database/CustomDatabase.h"

namespace {

using tarvelin::AppState;
using tarvelin::bench::Best;
using tarvelin::bench::LastMessage;

void RemoveParts(const std::string& romfile) {
    std::error_code error;
    for (int k = 1; std::filesystem::remove(tarvelin::SplitPartPath(romfile, k), error); ++k) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = tarvelin::bench::ReadBenchArgs(argc, argv);
    if (!args) return 2;
    namespace fs = std::filesystem;
    const std::string& dir = args->dir;
    const int runs = args->runs;

    AppState state = AppState::ForProgramDir(dir);
    tarvelin::RunLoadSettings(state);
    state.settings.rompath = dir + "all/";
    (void)tarvelin::RunScan(state, {});
    std::printf("collection %s: %d ROMs; best of %d runs\n", dir.c_str(), state.catalogue.count(), runs);

    // A plain and a split build of the same catalogue, on the disk and on a memory file system, where
    // the flushes cost nothing.
    auto builds = [&](const std::string& where, const char* label) {
        state.settings.romfile = where + "bench-split-" + std::to_string(::getpid()) + ".gba";
        const double plain = Best(runs, [&] {
            const tarvelin::BuildOutcome outcome = tarvelin::RunBuild(state, {});
            if (outcome.result.status != tarvelin::BuildStatus::Written)
                std::fprintf(stderr, "build: %s\n", LastMessage(outcome.messages).c_str());
        });
        std::size_t files = 0;
        const double split = Best(runs, [&] {
            const tarvelin::SplitBuildOutcome result = tarvelin::RunSplitBuild(state, {});
            if (result.build.result.status != tarvelin::BuildStatus::Written)
                std::fprintf(stderr, "split build: %s\n", LastMessage(result.build.messages).c_str());
            files = result.files.size();
        });
        std::printf("%-40s %8.3f s   plain build %8.3f s   ratio %5.2f   (%zu files of %lld MiB; aim <= 1.2)\n", label,
                    split, plain, split / plain, files, static_cast<long long>(state.CartSize() >> 20));
        fs::remove(state.settings.romfile);
        RemoveParts(state.settings.romfile);
    };
    builds(dir, "split build");
    if (fs::is_directory("/dev/shm")) builds("/dev/shm/", "split build, to /dev/shm");

    // The generated names are all different games; named "Game N" with N from k % 1024 instead, each
    // game comes in four versions of mixed regions and marks.
    AppState versions = state;
    for (int k = 0; k < versions.catalogue.count(); ++k) {
        std::string& name = versions.catalogue.entries[k].fullName;
        const std::size_t number = name.find_first_of("0123456789");
        if (number != std::string::npos)
            name = "Game " + std::to_string(k % 1024 + 1000) + name.substr(std::min(name.size(), number + 4));
    }
    const auto regions = tarvelin::ParseRegionPreference(tarvelin::kDefaultRegionPreference);
    std::size_t excluded = 0;
    const double plan =
        Best(runs, [&] { excluded = PlanOneVersionEach(versions.catalogue, regions.codes).excluded.size(); });
    // And as the command and the window do it: each one excluded, confirmed and the custom database
    // saved once.
    const std::string cdb = dir + "bench-versions.cdb";
    const double commit = Best(runs, [&] {
        AppState run = versions;
        for (const tarvelin::OtherVersion& other : PlanOneVersionEach(run.catalogue, regions.codes).excluded)
            tarvelin::ConfirmExclusion(run, other.index, true);
        if (!tarvelin::SaveCustomDatabase(cdb, run.customDatabase))
            std::fprintf(stderr, "cannot save %s\n", cdb.c_str());
    });
    fs::remove(cdb);
    std::printf("%-40s %8.3f s   (%zu of %d excluded; aim < 0.1)\n", "one version of each game, the choice", plan,
                excluded, versions.catalogue.count());
    std::printf("%-40s %8.3f s   (with the exclusions confirmed and tarvelw.cdb saved)\n",
                "one version of each game, committed", commit);
    return 0;
}
