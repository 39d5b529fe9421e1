/*
 * Keeps the one list of ROM entries in order: it marks repeated CRCs, sorts by title and moves
 * single entries or blocks. The position in the entries vector is the menu order, so whatever
 * reorders it moves whole entries, and an index that a caller holds may then stand for another
 * ROM. Out-of-range positions are turned away before the vector is touched. Block moves are first
 * planned as a permutation of positions, which either rearranges the entries or only tells where
 * one of them would end up.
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

void ClearCatalogue(RomCatalogue& catalogue) { catalogue.entries.clear(); }

void MarkExactCopies(RomCatalogue& catalogue) {
    std::unordered_set<uint32_t> seen;
    // The test of notInes comes first, so such a file's CRC never enters seen and cannot make a
    // later ROM with the same CRC a copy.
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
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            // Equal titles are not exchanged, yet the sort is not stable: for b, B, a the first
            // pass swaps positions 0 and 2, leaving a, B, b, where a stable sort would give a, b,
            // B.
            if (folded[order[i]].compare(folded[order[j]]) > 0) std::swap(order[i], order[j]);
        }
    }
    std::vector<RomEntry> sorted;
    sorted.reserve(n);
    for (int k : order) sorted.push_back(std::move(catalogue.entries[k]));
    catalogue.entries = std::move(sorted);
}

int MoveEntryUp(RomCatalogue& catalogue, int index) {
    if (index < 1 || index >= catalogue.count()) return index;
    SwapEntries(catalogue, index - 1, index);
    return index - 1;
}

int MoveEntryDown(RomCatalogue& catalogue, int index) {
    // count() is signed, so an empty catalogue gives -1 here and every index is turned away.
    if (index < 0 || index >= catalogue.count() - 1) return index;
    SwapEntries(catalogue, index, index + 1);
    return index + 1;
}

int MoveEntryTo(RomCatalogue& catalogue, int from, int to) {
    const int n = catalogue.count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return from;
    const auto first = catalogue.entries.begin();
    // With A B C D E, moving 1 to 3 rotates B behind C and D (A C D B E); moving 3 to 1 rotates D
    // before B and C (A D B C E).
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
    return to;
}

namespace {

// The order that moving the block rows before before makes, as the old place of each new place, and
// the block's first place in it; an empty order when nothing moves.
struct BlockMove {
    std::vector<int> order;
    int first = -1;
};

// before counts places as they are now, block included: n 5, rows {1, 3} and before 4 give the
// order 0 2 1 3 4 and first 2.
BlockMove PlanBlockMove(int n, std::vector<int> rows, int before) {
    // Sorting keeps the block in its present order and brings repeats together, since unique drops
    // only neighbouring ones.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Must come before the rows index moving below.
    std::erase_if(rows, [n](int row) { return row < 0 || row >= n; });
    if (rows.empty() || before < 0 || before > n) return {};
    std::vector<bool> moving(static_cast<std::size_t>(n), false);
    for (int row : rows) moving[static_cast<std::size_t>(row)] = true;
    // The others before the drop place, the block, the others after it.
    BlockMove move;
    move.order.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < before; ++i)
        if (!moving[static_cast<std::size_t>(i)]) move.order.push_back(i);
    move.first = static_cast<int>(move.order.size());
    move.order.insert(move.order.end(), rows.begin(), rows.end());
    for (int i = before; i < n; ++i)
        if (!moving[static_cast<std::size_t>(i)]) move.order.push_back(i);
    bool moved = false;
    for (int i = 0; i < n; ++i) moved = moved || move.order[static_cast<std::size_t>(i)] != i;
    // An unchanged order, such as rows {1, 2} before 3, counts as no move.
    return moved ? move : BlockMove{};
}

}  // namespace

int MoveEntriesBefore(RomCatalogue& catalogue, std::vector<int> rows, int before) {
    const BlockMove move = PlanBlockMove(catalogue.count(), std::move(rows), before);
    if (move.order.empty()) return -1;
    std::vector<RomEntry> entries;
    entries.reserve(move.order.size());
    for (const int from : move.order) entries.push_back(std::move(catalogue.entries[static_cast<std::size_t>(from)]));
    catalogue.entries = std::move(entries);
    return move.first;
}

int PlaceAfterMove(int count, std::vector<int> rows, int before, int index) {
    const BlockMove move = PlanBlockMove(count, std::move(rows), before);
    // An empty plan or an index outside the table is not found, so index comes back unchanged.
    const auto place = std::find(move.order.begin(), move.order.end(), index);
    return place == move.order.end() ? index : static_cast<int>(place - move.order.begin());
}

bool MenuSettingsEqual(const RomMenuInfo& a, const RomMenuInfo& b) {
    return a.title == b.title && a.flags == b.flags && a.follow == b.follow && a.excluded == b.excluded;
}

}  // namespace tarvelin
