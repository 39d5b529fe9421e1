// Fuzzes the reader of tarvelw.win with arbitrary file bytes: a geometry it gives is a usable one,
// what it gives is written back as its two lines and read back the same, and a file it does not take
// as the window's (one far too long) is never written over.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "common/FileProbe.h"
#include "settings/WindowState.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchDir() + "tarvelw.win";
    fuzz::WriteFile(path, data, size);
    (void)LoadCartSize(path);
    const auto state = LoadWindowState(path);
    if (state) {
        fuzz::Require(state->width > 0 && state->height > 0 && state->width < 100000 && state->height < 100000,
                      "a geometry it gives has a usable size");
        fuzz::Require(SaveWindowState(path, *state), "a state it read is written back");
        fuzz::Require(LoadWindowState(path) == state, "what is written reads back the same");
    } else if (size > kMaxWindowStateBytes) {
        fuzz::Require(!SaveWindowState(path, WindowState{0, 0, 640, 480}), "a file far too long is not written over");
        fuzz::Require(RegularFileLength(path) == size, "and keeps its bytes");
    }
    return 0;
}
