// Times the scan and the build on a generated collection, each against its anchor in the same run:
// the plain scan against cat of the same files, the zip scan against inflating the same archives
// one after the other in one process with zlib, the build against cat of the same inputs into a file
// followed by sync of that file; and measures the scan's peak memory in a child of its own, on the
// collection and on a folder of archive bombs, and the start-up load's for comparison. Everything is read once first,
// so that every timing reads from the page cache.
//
//   tarvelin_bench_generate DIR && tarvelin_bench DIR [RUNS]
//   tarvelin_bench --scan-once DIR ROMPATH    (a child: load, scan ROMPATH once, print the scan's peak in MiB)
//   tarvelin_bench --build-once DIR ROMPATH   (a child: load, scan ROMPATH, build once, print the build's peak)
//   tarvelin_bench --load-once DIR            (a child: load only, print its peak in MiB)
#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchSupport.h"
#include "app/AppState.h"
#include "app/Jobs.h"

namespace {

using tarvelin::AppState;
using tarvelin::bench::Best;
using tarvelin::bench::Row;

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<std::string> FilesIn(const std::string& dir, const char* extension) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == extension) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The anchor of the zip scan: every archive's first member inflated with zlib through minizip, one
// archive after the other on this thread, as one process without our scan would do it.
void InflateOneByOne(const std::vector<std::string>& archives, std::vector<uint8_t>& buffer) {
    for (const std::string& path : archives) {
        unzFile zip = unzOpen64(path.c_str());
        if (!zip) continue;
        if (unzGoToFirstFile(zip) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
            while (unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size())) > 0) {
            }
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
    }
}

// The child of the memory figures: loads, then has the kernel start its peak afresh, so that the
// figure is the scan's own (with what the load keeps resident), not the load's passing peak.
int ScanOnce(const std::string& dir, const std::string& rompath) {
    AppState state = AppState::ForProgramDir(dir);
    tarvelin::RunLoadSettings(state);
    tarvelin::bench::ResetPeak();
    state.settings.rompath = rompath;
    if (!tarvelin::RunScan(state, {}).listed) return 1;
    std::printf("%.3f\n", tarvelin::bench::PeakMiB());
    return 0;
}

// The same for a build: the scan before it, then the build's own peak, into a file beside the others.
int BuildOnce(const std::string& dir, const std::string& rompath) {
    AppState state = AppState::ForProgramDir(dir);
    tarvelin::RunLoadSettings(state);
    state.settings.rompath = rompath;
    state.settings.romfile = dir + "bench-peak.gba";
    if (!tarvelin::RunScan(state, {}).listed) return 1;
    tarvelin::bench::ResetPeak();
    const bool written = tarvelin::RunBuild(state, {}).result.status == tarvelin::BuildStatus::Written;
    std::filesystem::remove(state.settings.romfile);
    if (!written) return 1;
    std::printf("%.3f\n", tarvelin::bench::PeakMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc == 4 && std::string(argv[1]) == "--scan-once") return ScanOnce(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--build-once") return BuildOnce(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--load-once") {
        AppState state = AppState::ForProgramDir(argv[2]);
        tarvelin::RunLoadSettings(state);
        std::printf("%.3f\n", tarvelin::bench::PeakMiB());
        return 0;
    }
    const auto args = tarvelin::bench::ReadBenchArgs(argc, argv);
    if (!args) return 2;
    const std::string& dir = args->dir;
    const int runs = args->runs;
    const std::string plain = dir + "plain/", zipped = dir + "zipped/", all = dir + "all/", bombs = dir + "bombs/";
    const std::string out = dir + "bench-out.gba", catOut = dir + "bench-cat.gba";

    AppState state = AppState::ForProgramDir(dir);
    const double load = Best(runs, [&] { tarvelin::RunLoadSettings(state); });
    state.settings.romfile = out;

    auto scan = [&](const std::string& rompath) {
        state.settings.rompath = rompath;
        return Best(runs, [&] { (void)tarvelin::RunScan(state, {}); });
    };
    auto build = [&] {
        return Best(runs, [&] {
            const tarvelin::BuildOutcome outcome = tarvelin::RunBuild(state, {});
            if (outcome.result.status != tarvelin::BuildStatus::Written)
                std::fprintf(stderr, "build: %s\n", tarvelin::bench::LastMessage(outcome.messages).c_str());
        });
    };

    Shell("cat " + Quoted(plain) + "*.nes " + Quoted(zipped) + "*.zip " + Quoted(bombs) + "* > /dev/null");

    const double catPlain = Best(runs, [&] { Shell("cat " + Quoted(plain) + "*.nes > /dev/null"); });
    const std::vector<std::string> archives = FilesIn(zipped, ".zip");
    std::vector<uint8_t> inflateBuffer(std::size_t{1} << 20);
    const double inflateZipped = Best(runs, [&] { InflateOneByOne(archives, inflateBuffer); });
    const double scanPlain = scan(plain);
    const int plainCount = state.catalogue.count();
    const double buildPlain = build();
    const double scanZipped = scan(zipped);
    const int zippedCount = state.catalogue.count();
    const double scanAll = scan(all);
    const double buildAll = build();
    const auto outLength = fs::file_size(out);

    const std::string kestrix = Quoted(state.settings.kestrix);
    const double catBuildPlainSync = Best(runs, [&] {
        Shell("cat " + kestrix + " " + Quoted(plain) + "*.nes > " + Quoted(catOut) + " && sync " + Quoted(catOut));
    });
    const double catBuildPlain =
        Best(runs, [&] { Shell("cat " + kestrix + " " + Quoted(plain) + "*.nes > " + Quoted(catOut)); });
    const double catBuildAllSync = Best(runs, [&] {
        Shell("{ cat " + kestrix + " " + Quoted(plain) + "*.nes; unzip -p -qq " + Quoted(zipped + "*.zip") + "; } > " +
              Quoted(catOut) + " && sync " + Quoted(catOut));
    });
    fs::remove(catOut);
    fs::remove(out);

    // The same build and cat with the output on a memory file system, where the sync that makes the
    // new menu ROM durable costs nothing: what is left is the reading and writing itself.
    const std::string shm = "/dev/shm/";
    const bool haveShm = fs::is_directory(shm);
    double buildPlainShm = 0, catPlainShm = 0;
    if (haveShm) {
        const std::string shmOut = shm + "tarvelin-bench-" + std::to_string(::getpid()) + ".gba";
        state.settings.romfile = shmOut;
        scan(plain);
        buildPlainShm = build();
        catPlainShm = Best(runs, [&] {
            Shell("cat " + kestrix + " " + Quoted(plain) + "*.nes > " + Quoted(shmOut) + " && sync " + Quoted(shmOut));
        });
        fs::remove(shmOut);
    }

    // Peak memory, each the least of the runs: of the scan in a process of its own that loaded the
    // settings and databases first, and of a process that only loads, for comparison.
    const std::string self = fs::canonical("/proc/self/exe").string();
    auto leastPeak = [&](const std::string& arguments) {
        double least = 1e30;
        for (int run = 0; run < runs; ++run)
            least = std::min(least, tarvelin::bench::ChildFigure(Quoted(self) + " " + arguments));
        return least;
    };
    const double peakLoad = leastPeak("--load-once " + Quoted(dir));
    const double peakScan = leastPeak("--scan-once " + Quoted(dir) + " " + Quoted(all));
    const double peakBombs = leastPeak("--scan-once " + Quoted(dir) + " " + Quoted(bombs));
    const std::string grown = dir + "grown/", patched = dir + "patched/";
    const double peakScanGrown = leastPeak("--scan-once " + Quoted(dir) + " " + Quoted(grown));
    const double peakBuildGrown = leastPeak("--build-once " + Quoted(dir) + " " + Quoted(grown));
    const double peakScanPatched = leastPeak("--scan-once " + Quoted(dir) + " " + Quoted(patched));
    const double peakBuildPatched = leastPeak("--build-once " + Quoted(dir) + " " + Quoted(patched));

    // The timings share the machine: the load average says how much of it they had.
    double loadAverage[1] = {0};
    getloadavg(loadAverage, 1);
    std::printf("collection %s: %d plain, %d zipped; menu ROM %.1f MiB; best of %d runs on %ld cores, load %.1f\n",
                dir.c_str(), plainCount, zippedCount, static_cast<double>(outLength) / 1048576.0, runs,
                sysconf(_SC_NPROCESSORS_ONLN), loadAverage[0]);
    std::printf("%-36s %8.3f s\n", "start-up load (ini, 2 x 16384 rec.)", load);
    tarvelin::bench::Heading();
    Row("scan, plain files", scanPlain, "s", "cat of the same files", catPlain, 0.5);
    Row("scan, zip archives", scanZipped, "s", "one-process zlib inflate of the same", inflateZipped, 0.1);
    Row("scan, both", scanAll, "s", "cat + one-process inflate", catPlain + inflateZipped, 0);
    Row("build, plain files", buildPlain, "s", "cat of the inputs > file; sync file", catBuildPlainSync, 1.0);
    Row("build, plain files", buildPlain, "s", "cat of the inputs > file (no sync)", catBuildPlain, 0);
    Row("build, both", buildAll, "s", "cat + unzip -p > file; sync file", catBuildAllSync, 0);
    if (haveShm)
        Row("build, plain files, to /dev/shm", buildPlainShm, "s", "cat > /dev/shm file; sync", catPlainShm, 0);
    Row("scan peak memory, the collection", peakScan, "MiB", "the aim of 64 MiB", 64, 1.0);
    Row("scan peak memory, archive bombs", peakBombs, "MiB", "the aim of 128 MiB", 128, 1.0);
    Row("scan peak, 12 ROMs patched to 50 MiB", peakScanGrown, "MiB", "the aim of 256 MiB", 256, 1.0);
    Row("build peak, 12 ROMs patched to 50 MiB", peakBuildGrown, "MiB", "the aim of 256 MiB", 256, 1.0);
    Row("scan peak, 16 patched ROMs of 16 MiB", peakScanPatched, "MiB", "the aim of 256 MiB", 256, 1.0);
    Row("build peak, 16 patched ROMs of 16 MiB", peakBuildPatched, "MiB", "the aim of 256 MiB", 256, 1.0);
    Row("start-up load's peak, for comparison", peakLoad, "MiB", "the aim of 64 MiB", 64, 0);
    return 0;
}
