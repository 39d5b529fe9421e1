// The per-ROM edit rules that the window's info panel and the command line share: what "OK",
// "Cancel", "Reset" and leaving an edited ROM do to the entry's three copies and the custom database.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/AppState.h"
#include "catalogue/EmulatorFlags.h"

namespace tarvelin {

// The flags word with bit (one of kEmulatorFlags) switched on or off, as the boxes switch it: the word
// keeps the table's bits alone.
uint32_t FlagsWith(uint32_t flags, uint32_t bit, bool on);

// A follow value as the panel's box and the command line take it: digits alone, at most
// kMaxFollowValue; nothing for any other text (a larger number is refused, never cut down).
inline constexpr uint32_t kMaxFollowValue = 2147483647;
inline constexpr const char* kFollowValueRule = "a whole number from 0 to 2147483647";
std::optional<uint32_t> FollowValueOfText(std::string_view text);

bool HasUnconfirmedEdits(const RomEntry& entry);  // current differs from committed
bool DiffersFromDefaults(const RomEntry& entry);  // current differs from defaults

enum class ConfirmOutcome {
    Custom,        // kept as the ROM's own settings: "Reset" is to be enabled
    AsScanned,     // the values are the scanned ones again, and the record went
    DatabaseFull,  // a new record does not fit the full custom database: nothing was kept
};

// "OK": the current values go into the custom database and become the committed ones; a record that
// only repeats the scanned values is removed again. When the database is full and the ROM has no
// record, the values stay unconfirmed.
ConfirmOutcome ConfirmEdits(AppState& state, int index);

// Leaving an edited ROM with its edits saved (the prompt answered OK, or expert mode). False, with
// the edits dropped, when the full custom database has no room for them.
bool KeepEditsOnLeave(AppState& state, int index);

// "Cancel", or leaving an edited ROM with its edits dropped.
void DropEdits(AppState& state, int index);

// "Exclude Rom" ticked or cleared and confirmed: what `exclude`, `include` and keeping one version of
// each game do to each ROM they take.
ConfirmOutcome ConfirmExclusion(AppState& state, int index, bool excluded);

// "Reset": back to the scanned values, and the ROM's custom record goes.
void ResetToDefaults(AppState& state, int index);

// One change made to a ROM and confirmed, as "OK" (or "Reset") confirms it.
using RomChange = std::function<void(AppState& state, int index)>;
RomChange ExcludeChange(bool excluded);
RomChange FlagChange(uint32_t flag, bool on);
RomChange ResetChange();

struct ManyRomsOutcome {
    std::vector<int> changed;  // the ROMs whose kept values or custom record changed, in the order given
    // The ROM whose edit the full custom database had no room for, its edit dropped; the ROMs after
    // it were not tried. -1 when every ROM was done.
    int notKept = -1;
};

// Makes one change to several ROMs, confirmed ROM by ROM.
ManyRomsOutcome ChangeRoms(AppState& state, const std::vector<int>& indices, const RomChange& change);

}  // namespace tarvelin
