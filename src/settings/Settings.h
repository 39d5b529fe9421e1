// The user's options: ten on/off flags, five paths, the supported mapper numbers and the list's two views.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelin {

struct Settings {
    int32_t number = 0;      // number the menu entries
    int32_t showsmall = 0;   // mark ROMs small enough for multiboot
    int32_t lookupname = 1;  // the main database's name becomes the menu name
    int32_t cleanlist = 1;   // clean (U), [a1] and the like out of names
    int32_t usevars = 1;     // flags and follow value from the main database
    int32_t padsize = 0;     // pad the output to a power of two
    int32_t usesplash = 0;   // put the splash screen into the output
    int32_t usembyte = 0;    // sizes in megabytes instead of megabits
    int32_t expert = 0;      // no confirmation prompts for per-ROM edits
    int32_t showsize = 0;    // each ROM's size in the ROM list
    std::string rompath;     // always ends with the path separator
    std::string kestrix;     // the emulator image
    std::string romfile;     // the output menu ROM
    std::string varsfile;    // the main database
    std::string splashfile;  // the splash screen
};

// The two views of the ROM list: file names with their marks, or the menu as the GBA shows it.
enum class ListMode { Info, Menu };

inline constexpr int kMaxMappers = 256;

struct MapperTable {
    std::vector<int32_t> values;  // in listed order, duplicates allowed; at most kMaxMappers

    int count() const { return static_cast<int>(values.size()); }
    bool Supports(uint32_t mapper) const;
};

// The start-up paths, all beside the program.
void SetStartupPaths(Settings& settings, const std::string& programDir);

}  // namespace tarvelin
