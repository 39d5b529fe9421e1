// The program's two saves as the faces ask for them: the file is written, and a failure comes back
// as the message to show. The file formats themselves are settings/ and database/.
//
//   if (const auto failed = SaveCustomDatabaseFile(state)) Show(*failed);
#pragma once

#include <optional>
#include <vector>

#include "app/AppState.h"
#include "app/Messages.h"
#include "app/RomEdits.h"

namespace tarvelin {

// tarvelw.cdb; on failure "Unable To Save Custom INI", with the old file untouched.
[[nodiscard]] std::optional<Message> SaveCustomDatabaseFile(const AppState& state);

// tarvelw.ini; on failure "Unable To Save INI File", with the old file untouched. A file that was
// there but could not be understood when it was read is never written over.
[[nodiscard]] std::optional<Message> WriteSettingsFile(const AppState& state);

// Many ROMs changed and confirmed as ChangeRoms does, then the custom database saved at once with
// what was changed. When it fills on the way, the ROMs done before stay changed and are saved too,
// so that what was said to change is what the file holds; the full one and those after it are not
// changed. messages: "Custom Database Is Full ..." then, for a failed save, "Unable To Save Custom
// INI".
struct SavedRomsChange {
    ManyRomsOutcome outcome;
    bool saved = true;  // false: the file could not be written, and holds none of the changes
    std::vector<Message> messages;
};
[[nodiscard]] SavedRomsChange ChangeRomsAndSave(AppState& state, const std::vector<int>& indices,
                                                const RomChange& change);

}  // namespace tarvelin
