// The saved menu order "tarvelw.ord": the ROMs in the order that the user gave them, one line each, the
// CRC key and the file name separated by "|", CR LF after each. A CR or LF in a file name is written
// "//r" or "//n", so that the name keeps its line; every other byte of a name is written as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextLines.h"

namespace tarvelin {

struct MenuOrderLine {
    std::string crcKey;  // "%08x", as CrcKeyText forms it
    std::string fileName;

    bool operator==(const MenuOrderLine&) const = default;
};

using MenuOrder = std::vector<MenuOrderLine>;

// The file is read as far as a catalogue can use it: one line a ROM of the most it holds, each at
// most a key, a "|" and a file name.
inline constexpr int kMenuOrderMaxLines = 4096;
inline constexpr TextLimits kMenuOrderLimits{
    .maxLines = kMenuOrderMaxLines, .maxBytes = uint64_t{kMenuOrderMaxLines} * 1024, .asCustomDatabase = true};

// The file's lines; a missing file gives none. A line that is not an eight-digit key, a "|" and a
// file name is skipped, and so is a repeat of an earlier line. cut, when given, tells whether the
// file held more than kMenuOrderLimits let through, which is passed over.
MenuOrder LoadMenuOrder(const std::string& path, bool* cut = nullptr);

// The file's bytes for these lines.
std::string FormatMenuOrder(const MenuOrder& order);

// One text per ROM, as a line holds it: the key has a fixed length, so no file name can fake another.
std::string MenuOrderIdentity(std::string_view crcKey, std::string_view fileName);

}  // namespace tarvelin
