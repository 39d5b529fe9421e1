// The ROM path scan: lists rompath, reads every ".nes" file and the first member of every ".zip"
// archive, identifies and classifies each ROM, sorts the catalogue by title and shows the list.
//
//   JobRunner runner;
//   runner.Start([&] { LoadPathWorker(state, window); });
#pragma once

namespace tarvelin {

class MainWindow;
struct AppState;

// Runs the whole scan on the calling thread, reporting through window. Returns false when the ROM
// path could not be listed (after its message), true otherwise.
bool LoadPathWorker(AppState& state, MainWindow& window);

}  // namespace tarvelin
