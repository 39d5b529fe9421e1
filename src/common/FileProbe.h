// Every "can this file be opened", length measurement and whole-file read of the program's inputs.
// Only a regular file (a link to one is followed) counts: it is opened without blocking, so that a
// FIFO with no writer, a device or a directory counts as a file that cannot be opened instead of
// hanging the program or giving a nonsense length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tarvelin {

#ifdef _WIN32
// The errno that stands for a Windows error (GetLastError), for the messages worded from errno.
int ErrnoOfWindowsError(unsigned long error);

// The open file of a HANDLE, for binary reading or writing, which then owns it; nullptr, with the
// handle closed, when the C runtime cannot take it.
std::FILE* FileOfHandle(void* handle, bool writing);
#endif

// The open regular file for binary reading, or nullptr.
std::FILE* OpenRegularFileForReading(const std::string& path);

// What path names, links followed: nothing, a regular file, or something else (a directory, a FIFO,
// a device), for saying why a file cannot be taken.
enum class PathKind { Missing, RegularFile, NotRegularFile };
PathKind KindOfPath(const std::string& path);

// True when path names a regular file that can be opened for reading.
bool CanOpenForReading(const std::string& path);

// The length of an open file, or nothing when it cannot be measured.
std::optional<uint64_t> OpenFileLength(std::FILE* file);

// The length of the regular file at path, or nothing when it cannot be opened.
std::optional<uint64_t> RegularFileLength(const std::string& path);

// The whole regular file at path, or nothing when it cannot be opened or read. A file longer than
// maxLength is refused too, before anything is allocated for it.
std::optional<std::string> ReadWholeFile(const std::string& path, uint64_t maxLength = UINT64_MAX);

// What a path names, a link at its end not followed. A file of the program's own may only be a File:
// a regular file that no other name shares. Other is a symbolic link, a second name of another file
// (a hard link), a FIFO or a device: writing one would write through it.
enum class OwnPathKind { Missing, File, Folder, Other };
OwnPathKind OwnPathKindOf(const std::string& path);

struct OwnFileRead {
    OwnPathKind kind = OwnPathKind::Missing;
    // The whole file when kind is File and it could be read, no longer than maxLength.
    std::optional<std::string> bytes;
};

// Reads path when it is a File as above, opened without following a link, so that no moment between
// a look and the open lets a link in.
OwnFileRead ReadOwnFile(const std::string& path, uint64_t maxLength);

// What stat says of one file, links followed (it is the file a read reads).
struct FileStamp {
    std::string name;  // as the caller named it, relative to its folder
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;  // since the epoch
    int64_t changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of folder + name, or nothing when it cannot be had or names no regular file.
std::optional<FileStamp> StampFile(const std::string& folder, const std::string& name);

// True when a new file can be made in the folder dir (with its separator): tried by making one,
// which is removed at once, since Windows' folder attributes do not tell.
bool CanCreateFilesIn(const std::string& dir);

// The identity of the file or folder at path, links followed: its device and inode (on Windows, its
// volume's serial number and its file index).
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;

    auto operator<=>(const FileId&) const = default;
};

// The identity of path, or nothing when it cannot be had.
std::optional<FileId> FileIdOf(const std::string& path);

// True when both paths name one file: the same device and inode (links followed, hard links too),
// or, for a file that does not exist yet, the same path once resolved.
bool IsSameFile(const std::string& a, const std::string& b);

// The index of the first of candidates that names the same file as one of files, as IsSameFile
// decides it, or -1. Each path is looked at once, so thousands of files cost thousands of looks,
// not their product; a candidate that does not exist yet can only be a file that does not either.
int FirstSameFile(const std::vector<std::string>& candidates, const std::vector<std::string>& files);

}  // namespace tarvelin
