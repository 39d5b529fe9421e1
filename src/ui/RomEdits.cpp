/*
 * Moves a ROM's menu settings between its current, committed and default copies and keeps the
 * custom database in step. Confirming, or leaving with the edits kept, stores a record and commits
 * the current copy; dropping goes back to the committed copy; resetting deletes the record and
 * puts the defaults in both. An index outside the catalogue changes nothing.
 */
#include "ui/RomEdits.h"

namespace tarvelin {

namespace {

bool Valid(const AppState& state, int index) { return index >= 0 && index < state.catalogue.count(); }

}  // namespace

uint32_t FlagsFromBoxes(bool ppuHack, bool noCpuHack, bool palTiming, bool followMemory) {
    return (ppuHack ? kFlagPpuHack : 0) | (noCpuHack ? kFlagNoCpuHack : 0) | (palTiming ? kFlagPalTiming : 0) |
           (followMemory ? kFlagFollowMemory : 0);
}

bool HasUnconfirmedEdits(const RomEntry& entry) { return !MenuSettingsEqual(entry.current, entry.committed); }

bool DiffersFromDefaults(const RomEntry& entry) { return !MenuSettingsEqual(entry.current, entry.defaults); }

bool ConfirmEdits(AppState& state, int index) {
    if (!Valid(state, index)) return false;
    RomEntry& entry = state.catalogue.entries[index];
    StoreCustomRecord(state.customDatabase, entry);
    entry.committed = entry.current;
    // Settings equal to the defaults need no record, so the one just stored is deleted again.
    // False here still means committed, whereas for a bad index nothing was done.
    if (!DiffersFromDefaults(entry)) {
        DeleteCustomRecord(state.customDatabase, entry);
        return false;
    }
    return true;
}

void KeepEditsOnLeave(AppState& state, int index) {
    if (!Valid(state, index)) return;
    RomEntry& entry = state.catalogue.entries[index];
    StoreCustomRecord(state.customDatabase, entry);
    entry.committed = entry.current;
}

void DropEdits(AppState& state, int index) {
    if (!Valid(state, index)) return;
    RomEntry& entry = state.catalogue.entries[index];
    entry.current = entry.committed;
}

void ResetToDefaults(AppState& state, int index) {
    if (!Valid(state, index)) return;
    RomEntry& entry = state.catalogue.entries[index];
    DeleteCustomRecord(state.customDatabase, entry);
    entry.committed = entry.defaults;
    entry.current = entry.defaults;
}

}  // namespace tarvelin
