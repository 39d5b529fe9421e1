// The parts that an earlier split left behind: a split into 9 parts, then one into 6, leaves
// "KestrixMenu-7.gba" to "-9", and copying "KestrixMenu-*.gba" to the cart then doubles games. Once the
// new set is in place, the higher-numbered parts of its name that begin with the emulator image's
// bytes (menu ROMs built with it) are removed; any other file of such a name is not the program's, and
// stays. So does every file that the build reads, whatever its name: the emulator image itself
// ("emu-5.gba" beside a romfile "emu.gba") begins with its own bytes.
#pragma once

#include <string>
#include <vector>

#include "app/Messages.h"

namespace tarvelin {

struct StaleSplitParts {
    std::vector<std::string> removed;  // file names, in number order
    std::vector<std::string> kept;     // named like a part, but no menu ROM of this image, or not removable

    bool operator==(const StaleSplitParts&) const = default;
};

// The parts beside romfile numbered above parts that are to go: those that begin with the bytes of
// the image at emulatorPath and are none of inputs (the files the build reads). The others, by
// name, in kept; removed is left empty for the caller to fill.
struct StalePartsFound {
    std::vector<std::string> paths;  // in number order
    StaleSplitParts parts;
};
StalePartsFound FindStaleSplitParts(const std::string& romfile, int parts, const std::string& emulatorPath,
                                    const std::vector<std::string>& inputs);

// What the build's report says of them: a message for those removed and one for those left alone;
// none when there were none.
std::vector<Message> StaleSplitPartsMessages(const StaleSplitParts& stale);

}  // namespace tarvelin
