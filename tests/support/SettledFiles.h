// Fixtures that a scan cache keeps: it keeps what it found in a file only once the file's change
// time lies a few seconds back, and a change time cannot be set back as a modification time can, so
// a test that wants its fresh fixtures kept waits for that long.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tarvelin::testing {

// Waits until the change time of each of paths lies at least age in the past.
inline void WaitUntilChangedAgo(const std::vector<std::string>& paths, std::chrono::nanoseconds age) {
    using namespace std::chrono;
    int64_t newest = 0;
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;
#ifdef _WIN32
        // Windows' C library does not give the change time: every change was made before this call.
        newest = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
#else
        newest = std::max<int64_t>(newest, int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec);
#endif
    }
    const auto until = system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(newest) + age));
    // The file system's clock may lag the wall clock by a tick; a little more makes up for it.
    std::this_thread::sleep_until(until + milliseconds(50));
}

}  // namespace tarvelin::testing
