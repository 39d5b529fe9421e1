// What the benchmark programs share: the best of a few timings, a child's peak memory, and the one
// row layout of bench/run.sh's table, so that every bench's figures read alike. A bench of its own
// (the window's, say) includes this, prints its rows with Row and is run by bench/run.sh when built.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace tarvelin::bench {

// The best of runs timings of what, in seconds.
inline double Best(int runs, const std::function<void()>& what) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        what();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Runs the program with the arguments as a child and gives its peak resident memory in MiB, or a
// negative number when it could not be run or failed.
inline double ChildPeakMiB(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

inline void Heading() {
    std::printf("%-36s %12s %-40s %12s %6s   %s\n", "figure", "ours", "anchor", "anchor's", "ratio", "aim");
}

// One figure against its anchor: the ratio, and the aim for it (a ratio; 0 for none).
inline void Row(const char* what, double ours, const char* unit, const char* against, double theirs, double aim) {
    const double ratio = ours / theirs;
    char aimText[32] = "-";
    if (aim > 0) std::snprintf(aimText, sizeof aimText, "<= %.2f %s", aim, ratio <= aim ? "met" : "MISSED");
    std::printf("%-36s %8.3f %-3s %-40s %8.3f %-3s %6.2f   %s\n", what, ours, unit, against, theirs, unit, ratio,
                aimText);
}

}  // namespace tarvelin::bench
