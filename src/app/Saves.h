// The program's saves as the faces ask for them: the file is written, and a failure is shown with the
// system's message. The saves of tarvelw.cdb and tarvelw.ord go through the undo history, each with
// what it did; a save that changes nothing keeps no step. The file formats themselves are settings/,
// database/ and app/MenuOrder.
#pragma once

#include <string>

#include "app/AppState.h"
#include "app/MainWindow.h"

namespace tarvelin {

// What a save of edits confirmed earlier did, when the face does not say more.
inline constexpr const char* kSaveCustomDescription = "Save custom settings";

// tarvelw.cdb; on failure "Unable To Save Custom INI", the old file untouched, and false. A save that
// cannot be undone warns so, and counts as done.
bool SaveCustomDatabaseOrWarn(const AppState& state, JobReport& report,
                              const std::string& description = kSaveCustomDescription);

// Empties the custom database and removes tarvelw.cdb, kept for undo; false, after the message, when
// the file could not be removed.
bool ClearCustomDatabaseOrWarn(AppState& state, JobReport& report);

// tarvelw.ord for the catalogue's order; on failure "Unable To Save The Menu Order" and false.
bool SaveMenuOrderOrWarn(const AppState& state, JobReport& report, const std::string& description);

// Removes tarvelw.ord, so that the next scan sorts by title; kept for undo. False after the message.
bool RemoveMenuOrderOrWarn(const AppState& state, JobReport& report);

// tarvelw.ini; on failure "Unable To Save INI File", the old file untouched, and false. A file that
// was there but could not be understood when it was read is never written over.
bool WriteSettingsOrWarn(const AppState& state, JobReport& report);

// tarvelw.cfg into state.config. While there is none, the cartridge size comes from the line that
// tarvelw.win held before (the window no longer writes it there).
void LoadConfig(AppState& state);

// tarvelw.cfg; on failure "Unable To Save CFG File", the old file untouched, and false. A file that
// was there but could not be understood is never written over.
bool WriteConfigOrWarn(const AppState& state, JobReport& report);

// The description of a change to several ROMs: "Exclude 5 ROMs", "Exclude Alpha (U).nes" for one.
std::string ChangeDescription(const std::string& action, const AppState& state, const std::vector<int>& indices);

}  // namespace tarvelin
