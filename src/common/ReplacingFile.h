// Writes a file so that a reader never finds it half-written: the bytes go to a new file beside the
// target, which replaces the target only once it is complete. A target that is not a regular file
// (a device, a pipe) is written directly and never replaced; a pipe that nobody reads makes Open fail
// rather than wait. A symbolic link keeps pointing at the file it names, which is the one replaced or
// made, unless the link itself is to be replaced (a file of the program's own, such as a cache,
// whose link could point anywhere). A file that may not be written is left alone: Open fails, as a plain write would.
// The new file's name is short whatever the target's, and one left behind by a process killed outright is removed by
// the next Open of the same target.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarvelin {

// What becomes of a target that is a symbolic link, or anything else that is not a regular file.
enum class LinkWay {
    Follow,   // the file it links to is replaced; a device or a pipe is written in place
    Replace,  // the new file takes its place, and nothing it pointed to is touched
};

class ReplacingFile {
public:
    explicit ReplacingFile(std::string targetPath, LinkWay links = LinkWay::Follow);
    ~ReplacingFile();  // an uncommitted file is removed; the target stays as it was
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool Open();
    // False once any write has failed (a short write, a full disk); later writes are skipped.
    bool Write(const void* data, std::size_t length);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Bytes written so far.
    std::size_t Length() const { return length_; }
    // True once a write has failed: nothing more will reach the file.
    bool Failed() const { return failed_; }
    // The system's error number (errno) of the first step that failed, or 0.
    int ErrorNumber() const { return errorNumber_; }
    // Flushes, syncs and closes, then moves the new file over the target. False when any step failed,
    // in which case the target is untouched.
    bool Commit();
    // Closes and removes the new file, leaving the target as it was.
    void Abandon();

    const std::string& TargetPath() const { return target_; }

private:
    // Opens file_ for destination_: a temporary file beside it, or, for what is no regular file, the
    // destination itself (temp_ stays empty). False, with the error number kept, when it cannot.
    bool OpenForDestination();

    std::string target_;
    LinkWay links_;
    std::string destination_;  // target_, or the file that it links to
    std::string temp_;         // empty when writing the target directly
    int registration_ = -1;    // where the signal handlers find temp_, or -1
    std::FILE* file_ = nullptr;
    std::size_t length_ = 0;
    bool failed_ = false;
    int errorNumber_ = 0;

    bool FailedWith(int errorNumber);
};

// Removes from folder every new file that a ReplacingFile of any target in it left behind when its
// process was killed outright, as Open does for its own target. Those of running processes stay.
void RemoveStaleTemporaryFilesIn(const std::string& folder);

// A new file for writing its bytes, made only when no file of that name exists (as fopen's "wbx"),
// so that nothing already there is ever written over; nullptr, with errno set (EEXIST for a file
// that exists), when it cannot be made.
std::FILE* CreateNewFile(const std::string& path);

// Writes the whole text to path through a ReplacingFile; false when it could not be written, with
// the error number of what failed in *errorNumber when it is given.
bool ReplaceFileWith(const std::string& path, std::string_view text, int* errorNumber = nullptr,
                     LinkWay links = LinkWay::Follow);

// True for the error numbers of a full disk or a used-up quota (ENOSPC, EDQUOT).
bool IsDiskFull(int errorNumber);

}  // namespace tarvelin
