#include "app/RomFilter.h"

#include "common/Texts.h"
#include "menurom/MenuList.h"

namespace tarvelin {

namespace {

bool ContainsFolded(std::string_view haystack, const std::string& foldedNeedle) {
    return FoldAscii(haystack).find(foldedNeedle) != std::string::npos;
}

bool HasMark(const RomEntry& entry, RomMark mark) {
    const RomMenuInfo& info = entry.current;
    switch (mark) {
        case RomMark::Bad: return info.status == "Bad Dump";
        case RomMark::Incompatible: return info.status == "Incompatible";
        case RomMark::Unknown: return info.status == "Unknown";
        case RomMark::Excluded: return info.excluded != 0;
        case RomMark::Overdump: return info.status == "Over Dump";
        case RomMark::Small: return info.size < kSmallRomLimit;
    }
    return false;
}

}  // namespace

bool RomFilter::Keeps(const RomEntry& entry) const {
    bool marked = marks.empty();
    for (const RomMark mark : marks) marked = marked || HasMark(entry, mark);
    if (!marked) return false;
    if (text.empty()) return true;
    const std::string folded = FoldAscii(text);
    return ContainsFolded(entry.fileName, folded) || ContainsFolded(entry.current.title, folded) ||
           ContainsFolded(entry.fullName, folded);
}

std::vector<int> FilteredIndices(const RomCatalogue& catalogue, const RomFilter& filter) {
    std::vector<int> kept;
    for (int i = 0; i < catalogue.count(); ++i)
        if (filter.Keeps(catalogue.entries[i])) kept.push_back(i);
    return kept;
}

std::optional<RomMark> RomMarkFromName(std::string_view name) {
    if (name == "bad") return RomMark::Bad;
    if (name == "inc") return RomMark::Incompatible;
    if (name == "unk") return RomMark::Unknown;
    if (name == "ex") return RomMark::Excluded;
    if (name == "ovr") return RomMark::Overdump;
    if (name == "small") return RomMark::Small;
    return std::nullopt;
}

}  // namespace tarvelin
