// The per-ROM edit rules: what "OK", leaving an edited ROM, "Cancel" and "Reset" do to the three
// copies of an entry and to the custom database.
#include "app/RomEdits.h"

#include <gtest/gtest.h>

namespace tarvelin {
namespace {

// One scanned ROM "Game" (flags 1, follow 2) and, when asked, its custom record "Mine".
AppState StateWithOneRom(bool withRecord) {
    AppState state;
    RomEntry entry;
    entry.crc = 0xabc;
    entry.defaults.title = "Game";
    entry.defaults.flags = 1;
    entry.defaults.follow = 2;
    entry.defaults.size = 40976;
    entry.defaults.status = DumpStatus::Unknown;
    entry.committed = entry.current = entry.defaults;
    if (withRecord) {
        entry.current.title = "Mine";
        CustomDbRecord mine;
        // The record repeats the scanned flags and follow, so the title alone sets this ROM apart
        // from its defaults. Putting "Game" back is then enough to make it equal to the scan
        // again.
        mine.name = "Mine";
        mine.flags = 1;
        mine.follow = 2;
        EXPECT_TRUE(StoreCustomRecord(state.customDatabase, entry.crc, mine));
        // The record's title counts as confirmed, not as an open edit. Without this line
        // HasUnconfirmedEdits would be true before a test has edited anything.
        entry.committed = entry.current;
    }
    state.catalogue.entries.push_back(entry);
    return state;
}

// What decides is whether the current values differ from the scanned ones, not whether something
// was typed. One changed field keeps a record, which then carries the scanned title "Game" too,
// while an edit that leads back to the scan removes the record there was.
TEST(RomEdits, Confirm) {
    struct Case {
        const char* name;
        bool withRecord;
        void (*edit)(RomMenuInfo&);
        bool resetEnabled;
        const char* recordName;  // nullptr: no record afterwards
    };
    const Case cases[] = {
        {"an edit is stored", false, [](RomMenuInfo& m) { m.excluded = 1; }, true, "Game"},
        {"a new title is stored", false, [](RomMenuInfo& m) { m.title = "New"; }, true, "New"},
        {"an edit of a record updates it", true, [](RomMenuInfo& m) { m.follow = 9; }, true, "Mine"},
        {"back to the scanned values: no record", true, [](RomMenuInfo& m) { m.title = "Game"; }, false, nullptr},
        {"no edit at all: no record", false, [](RomMenuInfo&) {}, false, nullptr},
    };
    for (const auto& c : cases) {
        AppState state = StateWithOneRom(c.withRecord);
        RomEntry& entry = state.catalogue.entries[0];
        c.edit(entry.current);
        // Taken before the call, so that the check below shows that confirming moved the edit into
        // committed, and did not make the two copies equal by dropping it.
        const RomMenuInfo edited = entry.current;
        EXPECT_EQ(ConfirmEdits(state, 0) == ConfirmOutcome::Custom, c.resetEnabled) << c.name;
        EXPECT_TRUE(MenuSettingsEqual(entry.committed, edited)) << c.name;
        EXPECT_FALSE(HasUnconfirmedEdits(entry)) << c.name;
        const CustomDbRecord* record = FindCustomRecord(state.customDatabase, entry.crc);
        if (!c.recordName) {
            EXPECT_EQ(record, nullptr) << c.name;
            EXPECT_EQ(state.customDatabase.count(), 0) << c.name;
        } else {
            ASSERT_NE(record, nullptr) << c.name;
            EXPECT_EQ(record->name, c.recordName) << c.name;
            EXPECT_EQ(record->excluded, static_cast<int32_t>(edited.excluded)) << c.name;
            EXPECT_EQ(record->follow, static_cast<int32_t>(edited.follow)) << c.name;
            EXPECT_EQ(state.customDatabase.count(), 1) << c.name;
        }
    }
}

// Leaving differs from "OK" here: ConfirmEdits would delete the record once the title is "Game"
// again, while KeepEditsOnLeave writes the current values into it, so the record stays with the
// scanned title.
TEST(RomEdits, LeaveKeepsEvenEditsThatRepeatTheDefaults) {
    AppState state = StateWithOneRom(true);
    RomEntry& entry = state.catalogue.entries[0];
    entry.current.title = "Game";  // equal to the scanned values again
    KeepEditsOnLeave(state, 0);
    EXPECT_EQ(entry.committed.title, "Game");
    ASSERT_NE(FindCustomRecord(state.customDatabase, entry.crc), nullptr);
    EXPECT_EQ(FindCustomRecord(state.customDatabase, entry.crc)->name, "Game");
}

TEST(RomEdits, DropAndResetEndClean) {
    AppState state = StateWithOneRom(true);
    RomEntry& entry = state.catalogue.entries[0];
    entry.current.flags = 7;
    EXPECT_TRUE(HasUnconfirmedEdits(entry));
    DropEdits(state, 0);
    EXPECT_EQ(entry.current.title, "Mine");
    EXPECT_EQ(entry.current.flags, 1u);
    EXPECT_FALSE(HasUnconfirmedEdits(entry));
    EXPECT_TRUE(DiffersFromDefaults(entry));
    EXPECT_EQ(state.customDatabase.count(), 1);

    // Edited again so that the reset meets an open edit and a record at once; after the drop only
    // the record is left to clear.
    entry.current.flags = 7;
    ResetToDefaults(state, 0);
    EXPECT_EQ(state.customDatabase.count(), 0);
    EXPECT_FALSE(HasUnconfirmedEdits(entry));
    EXPECT_FALSE(DiffersFromDefaults(entry));
    EXPECT_EQ(entry.committed.title, "Game");
    EXPECT_EQ(entry.current.size, 40976u);
    EXPECT_EQ(entry.current.status, DumpStatus::Unknown);
}

TEST(RomEdits, AFullCustomDatabaseKeepsNothingAndSaysSo) {
    AppState state = StateWithOneRom(false);
    // Fills the database with CRCs from 0x10000000 up, clear of the ROM's own 0xabc. Were that one
    // among them, its record would only be updated and need no free place.
    for (int i = 0; i < kMaxDatabaseRecords; ++i) {
        CustomDbRecord other;
        other.name = "Other";
        ASSERT_TRUE(StoreCustomRecord(state.customDatabase, 0x10000000u + static_cast<uint32_t>(i), other));
    }
    RomEntry& entry = state.catalogue.entries[0];
    entry.current.title = "Mine";
    EXPECT_EQ(ConfirmEdits(state, 0), ConfirmOutcome::DatabaseFull);
    EXPECT_TRUE(HasUnconfirmedEdits(entry));  // not reported as kept
    EXPECT_EQ(FindCustomRecord(state.customDatabase, entry.crc), nullptr);
    // False tells the caller that the edits were not kept. The current values go back to the
    // committed ones, so the ROM does not show settings that are stored nowhere.
    EXPECT_FALSE(KeepEditsOnLeave(state, 0));
    EXPECT_EQ(entry.current.title, "Game");  // dropped on leaving
    // Back to the scanned values needs no room.
    EXPECT_EQ(ConfirmEdits(state, 0), ConfirmOutcome::AsScanned);
}

TEST(RomEdits, NoSelectionChangesNothing) {
    // -1 lies before the first index and 1 just past the only entry, at 0. All four calls must
    // leave the state alone for both, and the two whose results are checked answer as if there
    // were nothing to keep: AsScanned and true.
    for (int index : {-1, 1}) {
        AppState state = StateWithOneRom(true);
        state.catalogue.entries[0].current.flags = 7;
        const RomEntry before = state.catalogue.entries[0];
        EXPECT_EQ(ConfirmEdits(state, index), ConfirmOutcome::AsScanned);
        EXPECT_TRUE(KeepEditsOnLeave(state, index));
        DropEdits(state, index);
        ResetToDefaults(state, index);
        const RomEntry& entry = state.catalogue.entries[0];
        EXPECT_TRUE(MenuSettingsEqual(entry.current, before.current)) << index;
        EXPECT_TRUE(MenuSettingsEqual(entry.committed, before.committed)) << index;
        EXPECT_EQ(state.customDatabase.count(), 1) << index;
        EXPECT_EQ(state.customDatabase.records[0].flags, 1) << index;
    }
}

TEST(RomEdits, FlagsSwitchedOneBitAtATime) {
    // The word keeps the four boxes' bits 1, 2, 4 and 32 alone: 8, 16 and the high bits a database
    // gave go with the first switch.
    struct Case {
        uint32_t flags, bit;
        bool on;
        uint32_t result;
    };
    // The four bits add up to 39, so 0xFFFFFFFF is cut to 39: switching 2 on leaves 39, switching
    // it off gives 37. 8 | 16 is cut to 0, and bit 1 then makes it 1.
    const Case cases[] = {
        {0, 1, true, 1},
        {0, 2, true, 2},
        {0, 4, true, 4},
        {0, 32, true, 32},
        {39, 32, false, 7},
        {39, 1, false, 38},
        {7, 4, true, 7},
        {0, 32, false, 0},
        {0xFFFFFFFFu, 2, true, 39},
        {0xFFFFFFFFu, 2, false, 37},
        {8 | 16, 1, true, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(FlagsWith(c.flags, c.bit, c.on), c.result) << c.flags << " " << c.bit;
}

}  // namespace
}  // namespace tarvelin
