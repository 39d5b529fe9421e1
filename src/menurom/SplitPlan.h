// Which ROMs go into which file of a split build: the included ROMs in menu order, each file holding
// the emulator image, the splash and as many ROMs as fit the cartridge size (padding counted when
// padsize is on), the files filled in order. No ROM is cut across two files.
//
//   const SplitPlan plan = PlanSplit(catalogue, settings, emulatorImageSize, 8 * kMebibyte);
//   if (plan.tooLarge >= 0) ...;  // that ROM does not fit even alone
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

struct Settings;

struct SplitPart {
    std::vector<int> entries;  // catalogue indices, in menu order
    int64_t length = 0;        // the file's length as the writer makes it, padding included

    bool operator==(const SplitPart&) const = default;
};

struct SplitPlan {
    std::vector<SplitPart> parts;  // empty when tooLarge is set
    int tooLarge = -1;             // an included ROM that no file can hold, even alone; or -1
    int64_t fixedLength = 0;       // what every file starts with: the emulator image and the splash

    bool operator==(const SplitPlan&) const = default;
};

// A catalogue without an included ROM gives one file with the emulator image (and splash) alone.
SplitPlan PlanSplit(const RomCatalogue& catalogue, const ListDisplay& options, int64_t emulatorImageSize,
                    int64_t cartSize);

// The path of the number-th file (from 1): romfile's stem with "-N", then its extension
// ("/x/KestrixMenu.gba" gives "/x/KestrixMenu-2.gba").
std::string SplitPartPath(const std::string& romfile, int number);

// The number that the file name gives as a part of romfile's set ("KestrixMenu-12.gba": 12), or 0 when
// it is no part's name. Numbers are read as SplitPartPath writes them: no leading zero, no sign, and
// at most kSplitPartDigitsMax digits (a set has far fewer parts than that allows).
inline constexpr std::size_t kSplitPartDigitsMax = 6;
int SplitPartNumber(const std::string& romfile, std::string_view name);

}  // namespace tarvelin
