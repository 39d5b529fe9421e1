// How the per-ROM commands name a ROM, and the run that they share: load and scan as at start-up,
// find the ROM, change it as the info panel would, save the custom database, show the ROM.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "catalogue/RomCatalogue.h"
#include "cli/Session.h"

namespace tarvelin {

inline constexpr const char* kSelectorHelp =
    "The ROM: its line number in `tarvelin list` (1 is the first line), its CRC key (eight hexadecimal "
    "digits, as `tarvelin rom` shows it) or its file name";

struct RomSelection {
    int index = -1;     // the catalogue index, or -1
    std::string error;  // why none was found
};

// A number of up to seven digits is a line number, eight hexadecimal digits are a CRC key, anything
// else is a file name (every ROM's file name has an extension, so the three never meet).
RomSelection SelectRom(const RomCatalogue& catalogue, std::string_view selector);

// The run of a per-ROM command: apply changes the ROM at index in the state (through the info
// panel's rules), then the custom database is saved and the ROM shown. Exit status 1 when the scan
// failed, no single ROM matches or the custom database could not be saved.
int RunRomCommand(const GlobalOptions& global, const std::string& selector,
                  const std::function<void(AppState&, int)>& apply);

}  // namespace tarvelin
