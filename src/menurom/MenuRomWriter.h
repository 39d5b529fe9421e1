// The menu ROM writer: the emulator image, the splash, every included ROM behind its 48-byte header,
// and the padding, written to romfile.
//
//   runner.Start([&] { BuildRomWorker(state, window); });
#pragma once

#include <array>
#include <cstdint>

namespace tarvelin {

class MainWindow;
struct AppState;
struct RomEntry;
struct Settings;

inline constexpr std::size_t kMenuRomHeaderSize = 48;

// The header before each ROM: title (the menu line cut to 31 bytes, NUL-terminated, zero-filled), then
// size, flags, follow and a reserved 0, each 32-bit little-endian.
std::array<uint8_t, kMenuRomHeaderSize> MenuRomHeader(const RomEntry& entry, int number, const Settings& settings);

// Builds the menu ROM on the calling thread, reporting through window. Returns true after "Done!".
bool BuildRomWorker(AppState& state, MainWindow& window);

}  // namespace tarvelin
