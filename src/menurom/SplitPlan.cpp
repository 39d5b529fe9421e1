/*
 * Plans how the included ROMs are spread over several menu files, and maps part numbers to file
 * names and back. The planner makes one pass over the catalogue with a single open part, closing
 * it when the next ROM would go past the cartridge size. The two name functions are inverses for
 * numbers from 1 up to the digit limit, so they must change together.
 */
#include "menurom/SplitPlan.h"

#include <filesystem>

#include "common/Paths.h"
#include "menurom/MenuList.h"
#include "menurom/MenuRomHeader.h"
#include "menurom/MenuRomWriter.h"
#include "settings/Settings.h"
#include "splash/Splash.h"

namespace tarvelin {

namespace {

int64_t WrittenLength(int64_t length, const ListDisplay& options) {
    return options.padsize ? PaddedLength(length) : length;
}

}  // namespace

SplitPlan PlanSplit(const RomCatalogue& catalogue, const ListDisplay& options, int64_t emulatorImageSize,
                    int64_t cartSize) {
    SplitPlan plan;
    // The writer takes a splash of one screen only; the length it writes is what the files must hold.
    plan.fixedLength =
        static_cast<int64_t>(CopiedLength(static_cast<uint64_t>(std::max<int64_t>(emulatorImageSize, 0)))) +
        (options.usesplash ? static_cast<int64_t>(kSplashBytes) : 0);
    SplitPart part{{}, plan.fixedLength};
    for (int i = 0; i < catalogue.count(); ++i) {
        const RomMenuInfo& rom = catalogue.entries[i].current;
        if (!GoesIntoMenu(catalogue.entries[i])) continue;
        const int64_t romLength = static_cast<int64_t>(rom.size) + static_cast<int64_t>(kMenuRomHeaderSize);
        // Tested against an empty file first, so a ROM that passes here always fits the fresh part
        // opened below.
        if (WrittenLength(plan.fixedLength + romLength, options) > cartSize) {
            plan.tooLarge = i;
            plan.parts.clear();
            return plan;
        }
        // Filling each file as far as it goes, in order, gives the fewest files that the order allows.
        if (!part.entries.empty() && WrittenLength(part.length + romLength, options) > cartSize) {
            // The open part's length stays unpadded while it grows; padding goes on once, at
            // closing. Without padding, a fixed 2 MiB and ROMs of 3, 3 and 4 MiB on an 8 MiB
            // cartridge give parts of 8 and 6 MiB.
            part.length = WrittenLength(part.length, options);
            plan.parts.push_back(std::move(part));
            part = {{}, plan.fixedLength};
        }
        part.entries.push_back(i);
        part.length += romLength;
    }
    part.length = WrittenLength(part.length, options);
    plan.parts.push_back(std::move(part));
    return plan;
}

std::string SplitPartPath(const std::string& romfile, int number) {
    const std::filesystem::path path = PathOf(romfile);
    std::filesystem::path part = path;
    part.replace_filename(PathOf(TextOf(path.stem()) + "-" + std::to_string(number) + TextOf(path.extension())));
    return TextOf(part);
}

int SplitPartNumber(const std::string& romfile, std::string_view name) {
    const std::filesystem::path path = PathOf(romfile);
    const std::string prefix = TextOf(path.stem()) + "-", extension = TextOf(path.extension());
    // The length test leaves at least one character between prefix and extension, so front() below
    // has one to read.
    if (name.size() <= prefix.size() + extension.size() || !name.starts_with(prefix) || !name.ends_with(extension))
        return 0;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    if (digits.size() > kSplitPartDigitsMax || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    // At most six digits, so the sum cannot overflow an int; "12" goes 1, then 12.
    int number = 0;
    for (const char digit : digits) number = number * 10 + (digit - '0');
    return number;
}

}  // namespace tarvelin
