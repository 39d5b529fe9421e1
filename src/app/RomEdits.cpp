/*
 * Moves a ROM's settings between the entry's current, committed and default values and its custom
 * database record, which is found by CRC. Edits change current alone; confirming stores them and
 * copies them to committed, while dropping copies committed back. ChangeRoms runs one change over
 * many ROMs and learns of a full database from current and committed still differing afterwards.
 */
#include "app/RomEdits.h"

namespace tarvelin {

namespace {

bool Valid(const AppState& state, int index) { return index >= 0 && index < state.catalogue.count(); }

// The entry's current values as its custom record; false when the full table refuses a new record.
bool StoreCurrentValues(CustomDatabase& database, const RomEntry& entry) {
    CustomDbRecord values;
    values.name = entry.current.title;
    values.flags = static_cast<int32_t>(entry.current.flags);
    values.follow = static_cast<int32_t>(entry.current.follow);
    values.excluded = static_cast<int32_t>(entry.current.excluded);
    return StoreCustomRecord(database, entry.crc, values);
}

// What the custom database holds of a ROM, to tell whether a change reached it.
struct Kept {
    RomMenuInfo committed;
    bool hasRecord = false;

    bool operator==(const Kept& other) const {
        return MenuSettingsEqual(committed, other.committed) && hasRecord == other.hasRecord;
    }
};

// Holds a copy of the committed values, because the change that follows overwrites them in the
// entry. The record counts separately: a reset may remove a record that repeats the defaults,
// which changes the database though no value differs.
Kept KeptOf(const AppState& state, int index) {
    const RomEntry& entry = state.catalogue.entries[index];
    return {entry.committed, FindCustomRecord(state.customDatabase, entry.crc) != nullptr};
}

}  // namespace

std::optional<uint32_t> FollowValueOfText(std::string_view text) {
    // The limit has ten digits, and ten digits cannot overflow the 64-bit sum, so the range test
    // can wait until after the loop: "2147483648" is added up in full and then refused. Leading
    // zeros count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > kMaxFollowValue) return std::nullopt;
    return static_cast<uint32_t>(value);
}

uint32_t FlagsWith(uint32_t flags, uint32_t bit, bool on) {
    return (on ? flags | bit : flags & ~bit) & kEmulatorFlagBits;
}

bool HasUnconfirmedEdits(const RomEntry& entry) { return !MenuSettingsEqual(entry.current, entry.committed); }

bool DiffersFromDefaults(const RomEntry& entry) { return !MenuSettingsEqual(entry.current, entry.defaults); }

ConfirmOutcome ConfirmEdits(AppState& state, int index) {
    if (!Valid(state, index)) return ConfirmOutcome::AsScanned;
    RomEntry& entry = state.catalogue.entries[index];
    // The comparison is with the defaults, not with committed, so editing a customised ROM back to
    // its scanned values removes its record.
    if (!DiffersFromDefaults(entry)) {
        DeleteCustomRecord(state.customDatabase, entry.crc);
        entry.committed = entry.current;
        return ConfirmOutcome::AsScanned;
    }
    // An edit that could not be stored must not look kept: the next scan would undo it.
    if (!StoreCurrentValues(state.customDatabase, entry)) return ConfirmOutcome::DatabaseFull;
    entry.committed = entry.current;
    return ConfirmOutcome::Custom;
}

ConfirmOutcome ConfirmExclusion(AppState& state, int index, bool excluded) {
    if (!Valid(state, index)) return ConfirmOutcome::AsScanned;
    state.catalogue.entries[index].current.excluded = excluded ? 1 : 0;
    return ConfirmEdits(state, index);
}

bool KeepEditsOnLeave(AppState& state, int index) {
    if (!Valid(state, index)) return true;
    RomEntry& entry = state.catalogue.entries[index];
    // Values equal to the defaults are stored too, unlike in ConfirmEdits, so a record may only
    // repeat them.
    if (!StoreCurrentValues(state.customDatabase, entry)) {
        entry.current = entry.committed;
        return false;
    }
    entry.committed = entry.current;
    return true;
}

void DropEdits(AppState& state, int index) {
    if (!Valid(state, index)) return;
    RomEntry& entry = state.catalogue.entries[index];
    entry.current = entry.committed;
}

void ResetToDefaults(AppState& state, int index) {
    if (!Valid(state, index)) return;
    RomEntry& entry = state.catalogue.entries[index];
    DeleteCustomRecord(state.customDatabase, entry.crc);
    entry.committed = entry.defaults;
    entry.current = entry.defaults;
}

RomChange ExcludeChange(bool excluded) {
    return [excluded](AppState& state, int index) { ConfirmExclusion(state, index, excluded); };
}

RomChange FlagChange(uint32_t flag, bool on) {
    return [flag, on](AppState& state, int index) {
        // The index is used unchecked here; ChangeRoms tests it before it calls a change.
        uint32_t& flags = state.catalogue.entries[index].current.flags;
        flags = FlagsWith(flags, flag, on);
        ConfirmEdits(state, index);
    };
}

RomChange ResetChange() {
    return [](AppState& state, int index) { ResetToDefaults(state, index); };
}

ManyRomsOutcome ChangeRoms(AppState& state, const std::vector<int>& indices, const RomChange& change) {
    ManyRomsOutcome outcome;
    for (int index : indices) {
        if (!Valid(state, index)) continue;
        const Kept before = KeptOf(state, index);
        change(state, index);
        // A change returns nothing, so a refused record shows only in committed having stayed
        // behind. Dropping the edit makes the entry agree with the database again; ROMs changed
        // earlier in the run keep their change and stay listed.
        if (HasUnconfirmedEdits(state.catalogue.entries[index])) {
            DropEdits(state, index);
            outcome.notKept = index;
            return outcome;
        }
        // A ROM that already had the wanted settings is left out, and so is the second visit to an
        // index given twice.
        if (!(KeptOf(state, index) == before)) outcome.changed.push_back(index);
    }
    return outcome;
}

}  // namespace tarvelin
