// Times the scan and the build on a generated collection against cat reading the same bytes and
// unzip -p inflating the same archives, all in the same run, and prints the ratios.
//
//   tarvelin_bench_generate DIR && tarvelin_bench DIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchRun.h"
#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/MainWindow.h"

namespace {

using tarvelin::AppState;
using tarvelin::bench::Best;
using tarvelin::bench::QuietReport;

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

void Row(const char* what, double ours, const char* against, double theirs, const char* aim) {
    std::printf("%-34s %8.3f s   %-36s %8.3f s   ratio %5.2f   (aim %s)\n", what, ours, against, theirs, ours / theirs,
                aim);
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = tarvelin::bench::ReadBenchArgs(argc, argv);
    if (!args) return 2;
    namespace fs = std::filesystem;
    const std::string& dir = args->dir;
    const int runs = args->runs;
    const std::string plain = dir + "plain/", zipped = dir + "zipped/", all = dir + "all/";
    const std::string out = dir + "bench-out.gba", catOut = dir + "bench-cat.gba";

    QuietReport window;
    AppState state = AppState::ForProgramDir(dir);
    const double load = Best(runs, [&] { tarvelin::LoadSettingsWorker(state, window); });
    state.settings.romfile = out;

    auto scan = [&](const std::string& rompath) {
        state.settings.rompath = rompath;
        return Best(runs, [&] { tarvelin::LoadPathWorker(state, window); });
    };
    auto build = [&] {
        return Best(runs, [&] {
            if (tarvelin::BuildRomWorker(state, window).status != tarvelin::BuildStatus::Written)
                std::fprintf(stderr, "build: %s\n", window.lastMessage.c_str());
        });
    };

    // Everything is read once first, so that every timing below reads from the page cache.
    Shell("cat " + Quoted(plain) + "*.nes " + Quoted(zipped) + "*.zip > /dev/null");

    const double catPlain = Best(runs, [&] { Shell("cat " + Quoted(plain) + "*.nes > /dev/null"); });
    const double unzipAll = Best(runs, [&] { Shell("unzip -p -qq " + Quoted(zipped + "*.zip") + " > /dev/null"); });
    const double scanPlain = scan(plain);
    const int plainCount = state.catalogue.count();
    const double buildPlain = build();
    const double scanZipped = scan(zipped);
    const int zippedCount = state.catalogue.count();
    const double scanAll = scan(all);
    const int allCount = state.catalogue.count();
    const double buildAll = build();
    const auto outLength = fs::file_size(out);

    const std::string kestrix = Quoted(state.settings.kestrix);
    const double catBuildPlain =
        Best(runs, [&] { Shell("cat " + kestrix + " " + Quoted(plain) + "*.nes > " + Quoted(catOut)); });
    const double catBuildPlainSync = Best(runs, [&] {
        Shell("cat " + kestrix + " " + Quoted(plain) + "*.nes > " + Quoted(catOut) + " && sync " + Quoted(catOut));
    });
    const double catBuildAllSync = Best(runs, [&] {
        Shell("{ cat " + kestrix + " " + Quoted(plain) + "*.nes; unzip -p -qq " + Quoted(zipped + "*.zip") + "; } > " +
              Quoted(catOut) + " && sync " + Quoted(catOut));
    });
    fs::remove(catOut);
    fs::remove(out);

    // The same build and cat with the output on a memory file system, where the flush that makes the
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

    std::printf("collection %s: %d plain, %d zipped, %d in all; menu ROM %.1f MiB; best of %d runs\n", dir.c_str(),
                plainCount, zippedCount, allCount, static_cast<double>(outLength) / 1048576.0, runs);
    std::printf("%-34s %8.3f s\n", "start-up load (ini, 2 x 16384 rec.)", load);
    Row("scan, plain files", scanPlain, "cat of the same files", catPlain, "<= 1.5");
    Row("scan, zip archives", scanZipped, "unzip -p of the same archives", unzipAll, "<= 1.0");
    Row("scan, both", scanAll, "cat plain + unzip -p zips", catPlain + unzipAll, "-");
    Row("build, plain files", buildPlain, "cat inputs > file; sync", catBuildPlainSync, "<= 1.5");
    Row("build, plain files", buildPlain, "cat inputs > file (no sync)", catBuildPlain, "-");
    Row("build, both", buildAll, "cat + unzip -p > file; sync", catBuildAllSync, "<= 1.5");
    if (haveShm)
        Row("build, plain files, to /dev/shm", buildPlainShm, "cat inputs > /dev/shm file", catPlainShm, "<= 1.5");
    return 0;
}
