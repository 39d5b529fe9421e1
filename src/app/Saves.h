// The program's saves as the faces ask for them: the file is written, and what the save came to is
// returned with the messages to show. The saves of tarvelw.cdb and tarvelw.ord go through the undo
// history, each with what it did; a save that changes nothing keeps no step. The file formats
// themselves are settings/, database/ and app/MenuOrder.
//
//   const SaveOutcome saved = SaveCustomDatabaseFile(state);
//   for (const Message& message : saved.messages) Show(message);
#pragma once

#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Messages.h"
#include "app/RomEdits.h"

namespace tarvelin {

// What a save of edits confirmed earlier did, when the face does not say more.
inline constexpr const char* kSaveCustomDescription = "Save custom settings";

// What a save came to. Not saved: the old file is untouched, and the message says so. Saved, a
// message may still warn that the save cannot be undone.
struct [[nodiscard]] SaveOutcome {
    bool saved = true;
    std::vector<Message> messages;
};

// Whether the custom database holds what tarvelw.cdb does not yet (edits confirmed since the last
// save); an empty one and no file are the same.
bool CustomDatabaseUnsaved(const AppState& state);

// tarvelw.cdb; on failure "Unable To Save Custom INI".
SaveOutcome SaveCustomDatabaseFile(const AppState& state, const std::string& description = kSaveCustomDescription);

// Empties the custom database and removes tarvelw.cdb, kept for undo; the table stays as it was when
// the file could not be removed.
SaveOutcome ClearCustomDatabaseFile(AppState& state);

// tarvelw.ord for the catalogue's order; on failure "Unable To Save The Menu Order".
SaveOutcome SaveMenuOrderFile(const AppState& state, const std::string& description);

// Removes tarvelw.ord, so that the next scan sorts by title; kept for undo.
SaveOutcome RemoveMenuOrderFile(const AppState& state);

// tarvelw.ini; on failure "Unable To Save INI File". A file that was there but could not be
// understood when it was read is never written over.
SaveOutcome WriteSettingsFile(const AppState& state);

// Many ROMs changed and confirmed as ChangeRoms does, then the custom database saved at once with
// what was changed (described by description). When it fills on the way, the ROMs done before stay
// changed and are saved too, so that what was said to change is what the file holds; the full one
// and those after it are not changed, and "Custom Database Is Full ..." comes before the save's
// messages.
struct [[nodiscard]] SavedRomsChange {
    ManyRomsOutcome outcome;
    SaveOutcome save;
};
SavedRomsChange ChangeRomsAndSave(AppState& state, const std::vector<int>& indices, const RomChange& change,
                                  const std::string& action);

// tarvelw.cfg into state.config. While there is none, the cartridge size comes from the line that
// tarvelw.win held before (the window no longer writes it there).
void LoadConfig(AppState& state);

// tarvelw.cfg; on failure "Unable To Save CFG File". A file that was there but could not be
// understood is never written over.
SaveOutcome WriteConfigFile(const AppState& state);

// The description of a change to several ROMs: "Exclude 5 ROMs", "Exclude Alpha (U).nes" for one.
std::string ChangeDescription(const std::string& action, const AppState& state, const std::vector<int>& indices);

}  // namespace tarvelin
