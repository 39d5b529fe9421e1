// The start-up loading job: settings, main database, custom database, emulator image length.
//
//   runner.Start([&] { LoadSettingsWorker(state, window); LoadPathWorker(state, window); });
#pragma once

namespace tarvelin {

class MainWindow;
struct AppState;

// Reads tarvelw.ini, the main database at varsfile, tarvelw.cdb and the emulator image's length, then
// signals its end. The scan that follows is the caller's to start.
void LoadSettingsWorker(AppState& state, MainWindow& window);

}  // namespace tarvelin
