// The menu ROM writer: the emulator image, the splash, every included ROM behind its 48-byte header,
// and the padding, written to romfile. It returns what happened; the messages are the caller's.
//
//   BuildResult result = WriteMenuRom(catalogue, BuildRequest::Of(settings), {.stage = ..., .percent = ...});
//   if (result.status == BuildStatus::Written) ...;
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menurom/MenuList.h"
#include "menurom/MenuRomHeader.h"

namespace tarvelin {

class ReplacingFile;
struct RomCatalogue;
struct RomEntry;
struct Settings;

// What a build takes: the files it reads and writes, and how the menu is to look.
struct BuildRequest {
    std::string romFolder;              // the ROM path, ending with its separator: entries' files are in it
    std::string emulatorImage;          // goes first
    std::optional<std::string> splash;  // the splash screen after it, when one is wanted
    std::string output;                 // the menu ROM to write
    bool padded = false;                // zeros up to the next power of two
    MenuLineStyle lines;

    // The request that the settings make: their paths, usesplash, padsize, number and showsmall.
    static BuildRequest Of(const Settings& settings);
};

// The header before each ROM: title (HeaderMenuLine: the menu line cut to 31 bytes before a UTF-8
// character, NUL-terminated, zero-filled), then size, flags, follow and a reserved 0, each 32-bit
// little-endian.
std::array<uint8_t, kMenuRomHeaderSize> MenuRomHeader(const RomEntry& entry, int number, MenuLineStyle style);

// How many bytes the writer puts down for an emulator image or splash file of length bytes: a file
// past the first 4096 bytes is rounded up to a multiple of 4, one of 3 bytes or less gives nothing.
uint64_t CopiedLength(uint64_t length);

enum class BuildStatus {
    Written,                // the new menu ROM replaced romfile
    UnableToOpenOutput,     // nothing written
    EmulatorImageNotFound,  // it could not be opened or read: nothing written
    UnableToWriteOutput,    // a write failed; romfile is as it was
    RomChanged,             // a ROM file is not what the scan saw; romfile is as it was
    Stopped,                // halted was set before the end; romfile is as it was
    OutputIsInput,          // romfile names a file that the build reads: refused before writing
};

// What became of one included entry.
enum class EntryOutcome {
    Written,
    Unreadable,  // the file or archive member could not be read
    NotAnImage,  // its data does not begin with the iNES magic
    Changed,     // its size, CRC or header differs from the scan's
};

struct LeftOutEntry {
    int index;  // in the catalogue
    EntryOutcome why;

    bool operator==(const LeftOutEntry&) const = default;
};

enum class SplashOutcome {
    Written,      // or not asked for
    Missing,      // usesplash was on, but the splash file could not be opened or read
    WrongLength,  // the splash file is not one screen long
};

// The steps after the emulator image and the splash, in the order the writer reaches them.
enum class BuildStage { AddingRoms, Padding };

struct BuildProgress {
    std::function<void(BuildStage)> stage;
    std::function<void(int percent)> percent;  // after each entry of the catalogue, 0 to 100
    // Set from another thread to stop the build before its next entry (or padding block).
    const std::atomic_bool* halted = nullptr;
};

struct BuildResult {
    BuildStatus status = BuildStatus::UnableToOpenOutput;
    SplashOutcome splash = SplashOutcome::Written;
    uint64_t splashLength = 0;  // of a splash file of the wrong length
    // Included entries whose data could not be read or is no iNES image: their menu numbers are used
    // up, their headers and data left out.
    std::vector<LeftOutEntry> leftOut;
    // Included entries that the scan found to be no iNES image (notInes), left out unread and given no
    // menu number, as excluded ones: what the list marks, and no fault of the build.
    std::vector<int> notRoms;
    int changed = -1;  // with RomChanged, the entry whose file changed

    bool operator==(const BuildResult&) const = default;
};

// Copies the rest of an open file to output by the copy rule (CopiedLength), through buffer. False
// when reading failed part way: the output then holds less than the file.
[[nodiscard]] bool CopyWholeFile(std::FILE* file, std::vector<uint8_t>& buffer, ReplacingFile& output);

// Builds the menu ROM on the calling thread; the ROM files are read ahead on a few worker threads.
[[nodiscard]] BuildResult WriteMenuRom(const RomCatalogue& catalogue, const BuildRequest& request,
                                       const BuildProgress& progress = {});

}  // namespace tarvelin
