// The catalogue: the title sort's exact order, moves at both ends, whole-entry swaps.
#include "catalogue/RomCatalogue.h"

#include <gtest/gtest.h>

#include <random>

namespace tarvelin {
namespace {

// Runs the sort, move, swap and clear operations on small catalogues built in memory and compares
// the resulting order with a hand-written one or with a reference sort kept here. The builders
// give each entry an id in fileName that doesn't depend on its title, so Ids shows where an entry
// went even when titles are equal. The operations change the catalogue in place, so the
// table-driven tests build a fresh one for each case. Moves also return the new place of the
// entry, which is checked beside the order itself.
RomEntry Entry(const std::string& id, const std::string& title) {
    RomEntry entry;
    entry.fileName = id;
    entry.fullName = id + " full";
    // std::hash may give other values with another standard library, so a test can compare this
    // CRC with another entry's but not with a literal.
    entry.crc = static_cast<uint32_t>(std::hash<std::string>{}(id));
    // The three menu copies get different titles, so a swap that moves only one of them, or mixes
    // them up, shows in the comparison.
    entry.defaults.title = "d " + id;
    entry.committed.title = "c " + id;
    entry.current.title = title;
    entry.current.size = static_cast<uint32_t>(id.size());
    return entry;
}

// The id number is the starting index: {"b", "B", "a"} becomes id0, id1, id2 in that order, and an
// expected id list reads as a list of old positions.
RomCatalogue Catalogue(const std::vector<std::string>& titles) {
    RomCatalogue catalogue;
    for (std::size_t i = 0; i < titles.size(); ++i)
        catalogue.entries.push_back(Entry("id" + std::to_string(i), titles[i]));
    return catalogue;
}

std::vector<std::string> Ids(const RomCatalogue& catalogue) {
    std::vector<std::string> ids;
    for (const auto& entry : catalogue.entries) ids.push_back(entry.fileName);
    return ids;
}

// The order as the plain exchange sort on whole entries gives it, written out independently.
int CompareFolded(const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // The cast keeps bytes above 0x7f positive where char is signed; without it 0xe9 would
        // sort before the letters. Folding goes to lower case, which puts '[' (91) and '_' (95)
        // before 'a' (97); folding to upper case would put them after 'Z' (90).
        auto fold = [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 'A' && u <= 'Z' ? u + 32 : u;
        };
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    }
    // One title is a prefix of the other here, so the shorter goes first; 0 means they differ at
    // most in ASCII case.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// This sort isn't stable, and that is the order wanted. With b, B, a the pass for i = 0 leaves b
// before B, then swaps b with a, giving a, B, b; a stable sort would give a, b, B. The bound is
// written i + 1 < size because size - 1 would wrap round on an empty vector.
void ReferenceExchangeSort(std::vector<RomEntry>& entries) {
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (CompareFolded(entries[i].current.title, entries[j].current.title) > 0) {
                RomEntry temporary = entries[i];
                entries[i] = entries[j];
                entries[j] = temporary;
            }
}

TEST(Catalogue, EqualTitlesFollowTheExchangeOrder) {
    struct Case {
        std::vector<std::string> titles;
        std::vector<std::string> ids;
    };
    // Third row traced: ab, a, "" becomes a, ab, "" and then "", ab, a in the first pass, and the
    // second pass swaps the last two, so the ids end as id2, id1, id0.
    const Case cases[] = {
        {{"b", "B", "a"}, {"id2", "id1", "id0"}},  // a, B, b
        {{"Zelda", "zelda", "ZELDA"}, {"id0", "id1", "id2"}},
        {{"ab", "a", ""}, {"id2", "id1", "id0"}},              // a prefix sorts first
        {{"\xe9t\xe9", "zoo", "[b]"}, {"id2", "id1", "id0"}},  // bytes above 0x7f after the letters
        {{}, {}},
    };
    for (const auto& c : cases) {
        RomCatalogue catalogue = Catalogue(c.titles);
        SortByTitle(catalogue);
        EXPECT_EQ(Ids(catalogue), c.ids) << ::testing::PrintToString(c.titles);
    }
}

TEST(Catalogue, SortMatchesTheReferenceExchangeSort) {
    // The standard fixes the sequence of mt19937 for a given seed, and the plain remainder below
    // avoids the library's distributions, whose results may differ. A failure therefore repeats
    // with the same titles everywhere.
    std::mt19937 random(20240601);
    const std::string alphabet = "aAbB [(,_~\x7f\x80\xe9\xff";
    std::vector<std::string> titles(300);
    for (auto& title : titles) {
        // Lengths of 0 to 4 over a small alphabet yield many equal titles, and those are what tell
        // the exchange order from a stable one.
        const int length = static_cast<int>(random() % 5);
        for (int k = 0; k < length; ++k) title.push_back(alphabet[random() % alphabet.size()]);
    }
    RomCatalogue catalogue = Catalogue(titles);
    // Copied before SortByTitle runs: where equal titles end up depends on the starting order, so
    // both sorts must begin with the same one.
    std::vector<RomEntry> expected = catalogue.entries;
    ReferenceExchangeSort(expected);
    SortByTitle(catalogue);
    // ASSERT rather than EXPECT, since the loop below would index past the end of a shorter table.
    ASSERT_EQ(catalogue.count(), 300);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(catalogue.entries[i].fileName, expected[i].fileName) << i;
        EXPECT_EQ(catalogue.entries[i].defaults.title, expected[i].defaults.title) << i;  // whole entries moved
    }
}

TEST(Catalogue, MovesStopAtBothEnds) {
    enum Move { kUp, kDown };
    // A refused move is expected to return selected unchanged, even when it is -1 or 3 in a table
    // of three; it isn't clamped into range.
    struct Case {
        const char* name;
        int count, selected;
        Move move;
        bool moved;
        std::vector<std::string> ids;
        int selectedAfter;
    };
    const Case cases[] = {
        {"up from the middle", 3, 1, kUp, true, {"id1", "id0", "id2"}, 0},
        {"up from the last", 3, 2, kUp, true, {"id0", "id2", "id1"}, 1},
        {"up from the first", 3, 0, kUp, false, {"id0", "id1", "id2"}, 0},
        {"up without selection", 3, -1, kUp, false, {"id0", "id1", "id2"}, -1},
        {"up past the end", 3, 3, kUp, false, {"id0", "id1", "id2"}, 3},
        {"down from the first", 3, 0, kDown, true, {"id1", "id0", "id2"}, 1},
        {"down from the last", 3, 2, kDown, false, {"id0", "id1", "id2"}, 2},
        {"down without selection", 3, -1, kDown, false, {"id0", "id1", "id2"}, -1},
        {"down in an empty list", 0, -1, kDown, false, {}, -1},
        {"up in an empty list", 0, -1, kUp, false, {}, -1},
    };
    for (const auto& c : cases) {
        // All titles are equal, so only the ids can show a move.
        RomCatalogue catalogue = Catalogue(std::vector<std::string>(c.count, "t"));
        const int after = c.move == kUp ? MoveEntryUp(catalogue, c.selected) : MoveEntryDown(catalogue, c.selected);
        EXPECT_EQ(after != c.selected, c.moved) << c.name;
        EXPECT_EQ(Ids(catalogue), c.ids) << c.name;
        EXPECT_EQ(after, c.selectedAfter) << c.name;
    }
}

TEST(Catalogue, MoveToAPlaceClosesUpAndEachEntryStandsWhereItWent) {
    // Here to is the index in the finished order: moving 0 to 2 turns a, b, c, d into b, c, a, d.
    // The entry b, selected at 1, is then at 0. A refused move returns from, even when from itself
    // is outside, as 4 is.
    struct Case {
        int from, to, selected;
        std::vector<std::string> titles;
        int selectedAfter;
        bool moved;
    };
    const Case cases[] = {
        {0, 3, 0, {"b", "c", "d", "a"}, 3, true},   // the selected one goes down
        {3, 0, 3, {"d", "a", "b", "c"}, 0, true},   // and up
        {0, 2, 1, {"b", "c", "a", "d"}, 0, true},   // one between closes up past it
        {3, 1, 2, {"a", "d", "b", "c"}, 3, true},   // one between moves on
        {1, 1, 1, {"a", "b", "c", "d"}, 1, false},  // the same place
        {4, 0, 0, {"a", "b", "c", "d"}, 0, false},  // outside the table
        {0, -1, 0, {"a", "b", "c", "d"}, 0, false},
    };
    const std::vector<std::string> before = {"a", "b", "c", "d"};
    for (const Case& c : cases) {
        RomCatalogue catalogue = Catalogue(before);
        const int place = MoveEntryTo(catalogue, c.from, c.to);
        EXPECT_EQ(place != c.from, c.moved) << c.from << " " << c.to;
        EXPECT_EQ(place, c.moved ? c.to : c.from) << c.from << " " << c.to;
        std::vector<std::string> titles;
        for (const auto& entry : catalogue.entries) titles.push_back(entry.current.title);
        EXPECT_EQ(titles, c.titles) << c.from << " " << c.to;
        // The entry that stood at selected (the one moved or one between) stands at selectedAfter.
        EXPECT_EQ(titles[c.selectedAfter], before[c.selected]) << c.from << " " << c.to;
    }
}

TEST(Catalogue, SeveralEntriesMoveAsOneBlockBeforeADropPlace) {
    struct Case {
        // Here before names a gap in the old table, from 0 to the row count, and first is the
        // block's new start or -1 if nothing moved. For rows 3 and 0 before 2, only b remains
        // ahead of the gap, so the block a, d starts at 1.
        std::vector<int> rows;
        int before, selected;
        std::vector<std::string> titles;
        int selectedAfter, first;
    };
    const Case cases[] = {
        {{1, 3}, 0, 3, {"b", "d", "a", "c", "e"}, 1, 0},           // up, in their order, the selection along
        {{0, 1}, 5, 2, {"c", "d", "e", "a", "b"}, 0, 3},           // to the end; one between moves up
        {{3, 0}, 2, 0, {"b", "a", "d", "c", "e"}, 1, 1},           // given out of order; the place among the rest
        {{1, 2}, 2, 1, {"a", "b", "c", "d", "e"}, 1, -1},          // dropped onto itself: nothing moves
        {{1, 2}, 3, 1, {"a", "b", "c", "d", "e"}, 1, -1},          // right after itself: nothing moves either
        {{2, 2, 9, -1}, 0, -1, {"c", "a", "b", "d", "e"}, -1, 0},  // repeats and rows outside are passed over
        {{}, 0, 0, {"a", "b", "c", "d", "e"}, 0, -1},
        {{1}, 6, 0, {"a", "b", "c", "d", "e"}, 0, -1},  // a drop place outside the table
    };
    const std::vector<std::string> before = {"a", "b", "c", "d", "e"};
    for (const Case& c : cases) {
        RomCatalogue catalogue = Catalogue(before);
        EXPECT_EQ(MoveEntriesBefore(catalogue, c.rows, c.before), c.first) << c.before;
        std::vector<std::string> titles;
        for (const auto& entry : catalogue.entries) titles.push_back(entry.current.title);
        EXPECT_EQ(titles, c.titles) << c.before;
        // Where the entry at selected went, as the window follows its selected ROM.
        const int after = PlaceAfterMove(static_cast<int>(before.size()), c.rows, c.before, c.selected);
        EXPECT_EQ(after, c.selectedAfter) << c.before;
        // With no selection after is -1, which can't be used as an index.
        if (c.selected >= 0) {
            EXPECT_EQ(titles[after], before[c.selected]) << c.before;
        }
    }
}

TEST(Catalogue, SwapExchangesWholeEntries) {
    RomCatalogue catalogue = Catalogue({"x", "y"});
    // These must be copies; references into the table would show the swapped values and the checks
    // would compare entries with themselves.
    const RomEntry first = catalogue.entries[0], second = catalogue.entries[1];
    SwapEntries(catalogue, 0, 1);
    EXPECT_EQ(catalogue.entries[0].fileName, second.fileName);
    EXPECT_EQ(catalogue.entries[0].fullName, second.fullName);
    EXPECT_EQ(catalogue.entries[0].crc, second.crc);
    EXPECT_EQ(catalogue.entries[0].defaults.title, second.defaults.title);
    EXPECT_EQ(catalogue.entries[0].committed.title, second.committed.title);
    EXPECT_EQ(catalogue.entries[0].current.title, second.current.title);
    EXPECT_EQ(catalogue.entries[1].fileName, first.fileName);
    SwapEntries(catalogue, 0, 2);  // outside the table: nothing happens
    SwapEntries(catalogue, -1, 1);
    EXPECT_EQ(Ids(catalogue), (std::vector<std::string>{"id1", "id0"}));
}

TEST(Catalogue, ClearEmptiesTheTable) {
    RomCatalogue catalogue = Catalogue({"x", "y"});
    ClearCatalogue(catalogue);
    EXPECT_EQ(catalogue.count(), 0);
}

// The sort ignores case but this comparison doesn't: "Game" and "GAME" count as different
// settings. Size, country, mapper and status may differ without making two settings unequal.
TEST(Catalogue, MenuSettingsCompareFourFields) {
    struct Case {
        const char* name;
        void (*change)(RomMenuInfo&);
        bool equal;
    };
    const Case cases[] = {
        {"title case", [](RomMenuInfo& m) { m.title = "GAME"; }, false},
        {"flags", [](RomMenuInfo& m) { m.flags = 1; }, false},
        {"follow", [](RomMenuInfo& m) { m.follow = 3; }, false},
        {"excluded", [](RomMenuInfo& m) { m.excluded = 1; }, false},
        {"size", [](RomMenuInfo& m) { m.size = 9; }, true},
        {"country", [](RomMenuInfo& m) { m.country = "USA"; }, true},
        {"mapper", [](RomMenuInfo& m) { m.mapper = 4; }, true},
        {"status", [](RomMenuInfo& m) { m.status = DumpStatus::BadDump; }, true},
    };
    for (const auto& c : cases) {
        RomMenuInfo base;
        base.title = "Game";
        // Both sides start the same, so the one field that change sets decides the result.
        RomMenuInfo changed = base;
        c.change(changed);
        EXPECT_EQ(MenuSettingsEqual(base, changed), c.equal) << c.name;
    }
}

}  // namespace
}  // namespace tarvelin
