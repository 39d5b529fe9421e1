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

}  // namespace

uint32_t FlagsFromBoxes(bool ppuHack, bool noCpuHack, bool palTiming, bool followMemory) {
    return (ppuHack ? kFlagPpuHack : 0) | (noCpuHack ? kFlagNoCpuHack : 0) | (palTiming ? kFlagPalTiming : 0) |
           (followMemory ? kFlagFollowMemory : 0);
}

bool HasUnconfirmedEdits(const RomEntry& entry) { return !MenuSettingsEqual(entry.current, entry.committed); }

bool DiffersFromDefaults(const RomEntry& entry) { return !MenuSettingsEqual(entry.current, entry.defaults); }

ConfirmOutcome ConfirmEdits(AppState& state, int index) {
    if (!Valid(state, index)) return ConfirmOutcome::AsScanned;
    RomEntry& entry = state.catalogue.entries[index];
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

}  // namespace tarvelin
