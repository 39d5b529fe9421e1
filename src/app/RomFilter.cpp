/*
 * Tests an entry in two stages, marks first and then text, and collects the catalogue positions of
 * those that pass both.
 */
#include "app/RomFilter.h"

#include "common/CaseFold.h"
#include "menurom/MenuList.h"

namespace tarvelin {

namespace {

// The caller folds the needle beforehand; only the haystack is folded here, so an unfolded needle
// could miss.
bool ContainsFolded(std::string_view haystack, const std::string& foldedNeedle) {
    return FoldCase(haystack).find(foldedNeedle) != std::string::npos;
}

}  // namespace

bool RomFilter::Keeps(const RomEntry& entry) const {
    // With no marks this starts true and the loop cannot undo it.
    bool marked = marks.empty();
    for (const RomMark mark : marks) marked = marked || ListMarkOf(mark).carries(entry);
    if (!marked) return false;
    if (text.empty()) return true;
    const std::string folded = FoldCase(text);
    // The title searched is the current one, so an unconfirmed edit already counts.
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
    const ListMark* mark = FindListMark(name);
    return mark ? std::optional(mark->mark) : std::nullopt;
}

}  // namespace tarvelin
