// Writing the ROMs of a menu ROM back out as "TITLE.nes" files: names made safe for any file system,
// a name already taken given " (2)", " (3)" and so on, and no file ever overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menurom/MenuRomReader.h"

namespace tarvelin {

// The file name for a ROM's header title, without ".nes": the size mark dropped, the characters that
// some file system refuses ('/', '\\', ':', '*', '?', '"', '<', '>', '|', control characters and
// bytes that are not UTF-8) turned to '_', blanks and dots trimmed from the ends, a reserved device
// name ("CON", "NUL", "COM1") given a '_', and "ROM N" for a title that leaves nothing.
std::string SafeRomFileName(std::string_view title, int number);

enum class ExtractStatus {
    Written,
    UnableToCreate,  // no free name could be created in the folder
    UnableToRead,    // the menu ROM could not be read
    UnableToWrite,   // a write failed; the partial file was removed
};

struct ExtractedRom {
    int number = 0;
    std::string path;  // the file written, or the one that failed
    uint64_t length = 0;
    ExtractStatus status = ExtractStatus::Written;

    bool operator==(const ExtractedRom&) const = default;
};

// Writes each entry into dir (made when missing) and returns what became of each, in menu order.
// names gives each entry's name without ".nes", made safe here; without one, the title does, without
// its size mark and menu number.
std::vector<ExtractedRom> ExtractMenuRom(const std::string& path, const MenuRomContents& contents,
                                         const std::string& dir, const std::vector<std::string>& names = {});

}  // namespace tarvelin
