// Fixtures that a scan cache keeps: it keeps what it found in a file only once the file's change
// time lies a few seconds back, and a change time cannot be set back as a modification time can, so
// a test that wants its fresh fixtures kept waits for that long.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <algorithm>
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
#ifdef _WIN32
        // The change time that the scan cache's stamps hold there, in 100 ns steps since 1601.
        const HANDLE file =
            ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        FILE_BASIC_INFO times{};
        const bool got = ::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times);
        ::CloseHandle(file);
        if (got) newest = std::max<int64_t>(newest, (times.ChangeTime.QuadPart - 116'444'736'000'000'000) * 100);
#else
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;
        newest = std::max<int64_t>(newest, int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec);
#endif
    }
    const auto until = system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(newest) + age));
    // The file system's clock may lag the wall clock by a tick; a little more makes up for it.
    std::this_thread::sleep_until(until + milliseconds(50));
}

}  // namespace tarvelin::testing
