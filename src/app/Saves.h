// The program's saves as the faces ask for them: the file is written, and a failure is shown
// with the system's message. The file formats themselves are settings/ and database/.
#pragma once

#include "app/AppState.h"
#include "app/MainWindow.h"

namespace tarvelin {

// tarvelw.cdb; on failure "Unable To Save Custom INI", the old file untouched, and false.
bool SaveCustomDatabaseOrWarn(const AppState& state, JobReport& report);

// tarvelw.ini; on failure "Unable To Save INI File", the old file untouched, and false. A file that
// was there but could not be understood when it was read is never written over.
bool WriteSettingsOrWarn(const AppState& state, JobReport& report);

// tarvelw.cfg into state.config. While there is none, the cartridge size comes from the line that
// tarvelw.win held before (the window no longer writes it there).
void LoadConfig(AppState& state);

// tarvelw.cfg; on failure "Unable To Save CFG File", the old file untouched, and false. A file that
// was there but could not be understood is never written over.
bool WriteConfigOrWarn(const AppState& state, JobReport& report);

}  // namespace tarvelin
