// The scan cache's figures on the full-size collection, and the JSON list's:
// - the bytes that an unchanged rescan reads from the disk, as a ratio to a first scan's, each with
//   the collection out of the page cache (all caches dropped when run as root, else each file's pages
//   let go of with posix_fadvise, which leaves the inodes cached: then noted);
// - a warm rescan's time with the cache, as a ratio to one without;
// - `tarvelin list --json` as a ratio to `tarvelin list`, each a whole run of the program.
//
//   tarvelin_cache_bench DIR [RUNS]     (DIR made by tarvelin_bench_generate; bench/run.sh runs it)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/ScanCacheFiles.h"
#include "catalogue/ScanCache.h"

namespace {

namespace fs = std::filesystem;
using tarvelin::AppState;
using tarvelin::bench::Best;
using tarvelin::bench::Row;

// The bytes this process has had read from storage, threads included.
double ReadBytes() {
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value)
        if (key == "read_bytes:") return value;
    // Without /proc/self/io: the blocks of getrusage, 512 bytes each.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_inblock) * 512.0;
}

// Takes the collection (and the cache) out of the page cache; false when only their pages went.
bool DropCaches(const std::vector<fs::path>& files) {
    ::sync();
    if (::geteuid() == 0)
        if (std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
            const bool dropped = std::fputs("3", drop) >= 0;
            if (std::fclose(drop) == 0 && dropped) return true;
        }
    for (const fs::path& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return false;
}

// Every ROM file of the collection, made to look an hour old: the cache keeps only files that have
// not been written just now, and the generator has only just written these.
std::vector<fs::path> SettledRoms(const std::string& dir) {
    std::vector<fs::path> files;
    for (const char* sub : {"plain", "zipped"})
        for (const auto& item : fs::directory_iterator(dir + sub)) {
            fs::last_write_time(item.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
            files.push_back(item.path());
        }
    // Setting the time changes the files' change times to now: the cache keeps them once those have
    // settled too.
    std::this_thread::sleep_for(std::chrono::nanoseconds(tarvelin::kSettledNs) + std::chrono::milliseconds(200));
    return files;
}

double RunTarvelin(const std::string& dir, const std::string& cacheHome, const std::string& args, int runs) {
    const std::string command = "XDG_CACHE_HOME='" + cacheHome + "' '" TARVELIN_EXECUTABLE "' --home '" + dir +
                                "' list " + args + " > /dev/null";
    // The cache written and the files in the page cache; a failure shows in the figures.
    [[maybe_unused]] const int status = std::system(command.c_str());
    return Best(runs, [&] {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    });
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = tarvelin::bench::ReadBenchArgs(argc, argv);
    if (!args) return 2;
    const std::string& dir = args->dir;
    const std::string cacheDir = dir + "bench-cache/tarvelin/";
    std::error_code error;
    fs::remove_all(dir + "bench-cache", error);

    AppState state = AppState::ForProgramDir(dir);
    tarvelin::RunLoadSettings(state);
    state.settings.rompath = dir + "all/";
    std::vector<fs::path> files = SettledRoms(dir);
    uint64_t collectionBytes = 0;
    for (const fs::path& file : files) collectionBytes += fs::file_size(file);
    files.push_back(tarvelin::ScanCacheFileFor(cacheDir, state.settings.rompath));

    // Cold: a first scan, which writes the cache, then an unchanged rescan, which reads it.
    state.scanCacheDir = cacheDir;
    const bool dropped = DropCaches(files);
    double before = ReadBytes();
    (void)tarvelin::RunScan(state, {});
    const double firstBytes = ReadBytes() - before;
    DropCaches(files);
    before = ReadBytes();
    (void)tarvelin::RunScan(state, {});
    const double rescanBytes = ReadBytes() - before;

    // Warm: the files in the page cache.
    const double withCache = Best(args->runs, [&] { (void)tarvelin::RunScan(state, {}); });
    state.scanCacheDir.clear();
    const double withoutCache = Best(args->runs, [&] { (void)tarvelin::RunScan(state, {}); });

    const std::string cacheHome = dir + "bench-cache";
    const double list = RunTarvelin(dir, cacheHome, "", args->runs);
    const double json = RunTarvelin(dir, cacheHome, "--json", args->runs);
    const double listRead = RunTarvelin(dir, cacheHome, "--no-cache", args->runs);
    const double jsonRead = RunTarvelin(dir, cacheHome, "--json --no-cache", args->runs);

    std::printf("\nThe scan cache, %zu ROM files of %.1f MiB; page cache dropped %s\n", files.size() - 1,
                static_cast<double>(collectionBytes) / (1 << 20),
                dropped ? "whole (root)" : "file by file with posix_fadvise (not root: inodes stay cached)");
    tarvelin::bench::Heading();
    // As shares in per cent, since the ratios are far below what two decimals show.
    Row("unchanged rescan's bytes read", 100 * rescanBytes / firstBytes, "%", "1 % of a first scan's bytes read", 1,
        1.0);
    Row("unchanged rescan's bytes read", 100 * rescanBytes / static_cast<double>(collectionBytes), "%",
        "1 % of the collection's bytes", 1, 1.0);
    std::printf("(an unchanged rescan read %.2f MiB, a first scan %.2f MiB)\n", rescanBytes / (1 << 20),
                firstBytes / (1 << 20));
    // The cache must never cost more than it saves, even with every file in the page cache.
    Row("warm rescan with the cache", withCache, "s", "a warm scan without it", withoutCache, 1.0);
    std::printf("(a warm scan took %.3f s with the cache, %.3f s without it)\n", withCache, withoutCache);
    Row("tarvelin list --json", json, "s", "tarvelin list", list, 1.5);
    Row("tarvelin list --json --no-cache", jsonRead, "s", "tarvelin list --no-cache", listRead, 1.5);
    fs::remove_all(dir + "bench-cache", error);
    return 0;
}
