/*
 * Keeps the catalogue's list of entries in order together with the selected position. Selection is
 * an index, not a reference, so each move that shifts entries also adjusts it to stay on the same
 * entry. Swapping and sorting by title leave the index alone, and after them it may point at
 * another entry.
 */
#include "catalogue/RomCatalogue.h"

#include <algorithm>

#include <numeric>
#include <unordered_set>
#include <utility>

#include "common/Texts.h"
#include "common/Utf8.h"

namespace tarvelin {

std::string CutToTitle(std::string_view text) { return std::string(text.substr(0, Utf8CutLength(text, kTitleMax))); }

const char* DumpStatusText(DumpStatus status) {
    for (const DumpStatusName& name : kDumpStatusNames)
        if (name.status == status) return name.text;
    return "";
}

void ClearCatalogue(RomCatalogue& catalogue) {
    catalogue.entries.clear();
    catalogue.selected = -1;
}

// The first entry with a given CRC stays unmarked and later ones become copies, so the result
// depends on the order at the time of the call. Entries marked notInes are never copies, and the
// short circuit keeps their CRC out of the set.
void MarkExactCopies(RomCatalogue& catalogue) {
    std::unordered_set<uint32_t> seen;
    for (RomEntry& entry : catalogue.entries) entry.copy = !entry.notInes && !seen.insert(entry.crc).second;
}

void SwapEntries(RomCatalogue& catalogue, int i, int j) {
    const int n = catalogue.count();
    if (i < 0 || j < 0 || i >= n || j >= n) return;
    std::swap(catalogue.entries[i], catalogue.entries[j]);
}

void SortByTitle(RomCatalogue& catalogue) {
    const int n = catalogue.count();
    if (n < 2) return;
    std::vector<std::string> folded(n);
    for (int k = 0; k < n; ++k) folded[k] = FoldAscii(catalogue.entries[k].current.title);
    // The exchange sort, run on positions rather than whole entries.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Equal titles can change places, so a stable sort would give another order: with titles B, B,
    // A the first exchange puts position 2 in front and leaves 2, 1, 0, the second B now before
    // the first.
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (folded[order[i]].compare(folded[order[j]]) > 0) std::swap(order[i], order[j]);
        }
    }
    std::vector<RomEntry> sorted;
    sorted.reserve(n);
    for (int k : order) sorted.push_back(std::move(catalogue.entries[k]));
    catalogue.entries = std::move(sorted);
}

bool MoveEntryUp(RomCatalogue& catalogue) {
    if (catalogue.selected < 1 || catalogue.selected >= catalogue.count()) return false;
    SwapEntries(catalogue, catalogue.selected - 1, catalogue.selected);
    --catalogue.selected;
    return true;
}

bool MoveEntryDown(RomCatalogue& catalogue) {
    if (catalogue.selected < 0 || catalogue.selected >= catalogue.count() - 1) return false;
    SwapEntries(catalogue, catalogue.selected, catalogue.selected + 1);
    ++catalogue.selected;
    return true;
}

bool MoveEntryTo(RomCatalogue& catalogue, int from, int to) {
    const int n = catalogue.count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
    const auto first = catalogue.entries.begin();
    // Rotating shifts the entries between the two places by one. In A B C D E, moving 1 to 3 gives
    // A C D B E, and a selection on C goes from 2 to 1; moving 3 to 1 gives A D B C E, and a
    // selection on B goes from 1 to 2.
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
    int& selected = catalogue.selected;
    if (selected == from) {
        selected = to;
    } else if (from < to && selected > from && selected <= to) {
        --selected;
    } else if (to < from && selected >= to && selected < from) {
        ++selected;
    }
    return true;
}

// The drop place before is a gap counted in the old order, from 0 to n, where n means after the
// last entry. With five entries, rows 1 and 3 dropped before 4 give the order 0, 2, 1, 3, 4 and
// the result 2, the block's new start. Returns -1 when nothing would move.
int MoveEntriesBefore(RomCatalogue& catalogue, std::vector<int> rows, int before) {
    const int n = catalogue.count();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [n](int row) { return row < 0 || row >= n; });
    if (rows.empty() || before < 0 || before > n) return -1;
    std::vector<bool> moving(static_cast<std::size_t>(n), false);
    for (int row : rows) moving[static_cast<std::size_t>(row)] = true;
    // The new order as old places: the others before the drop place, the block, the others after it.
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < before; ++i)
        if (!moving[static_cast<std::size_t>(i)]) order.push_back(i);
    const int first = static_cast<int>(order.size());
    order.insert(order.end(), rows.begin(), rows.end());
    for (int i = before; i < n; ++i)
        if (!moving[static_cast<std::size_t>(i)]) order.push_back(i);
    bool moved = false;
    for (int i = 0; i < n; ++i) moved = moved || order[static_cast<std::size_t>(i)] != i;
    if (!moved) return -1;
    std::vector<RomEntry> entries;
    entries.reserve(static_cast<std::size_t>(n));
    int selected = catalogue.selected;
    for (int i = 0; i < n; ++i) {
        const int from = order[static_cast<std::size_t>(i)];
        entries.push_back(std::move(catalogue.entries[static_cast<std::size_t>(from)]));
        // Compared with the old catalogue.selected, which must stay unchanged until the loop ends;
        // a selection of -1 matches no place and is kept.
        if (from == catalogue.selected) selected = i;
    }
    catalogue.entries = std::move(entries);
    catalogue.selected = selected;
    return first;
}

void SelectEntry(RomCatalogue& catalogue, int index) { catalogue.selected = index; }

// SelectEntry stores any index unchecked, so the range is tested here, on reading; a stale index
// gives -1.
int SelectedEntry(const RomCatalogue& catalogue) {
    return catalogue.selected >= 0 && catalogue.selected < catalogue.count() ? catalogue.selected : -1;
}

bool MenuSettingsEqual(const RomMenuInfo& a, const RomMenuInfo& b) {
    return a.title == b.title && a.flags == b.flags && a.follow == b.follow && a.excluded == b.excluded;
}

}  // namespace tarvelin
