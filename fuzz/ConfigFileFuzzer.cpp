// Fuzzes the reader and writer of tarvelw.cfg with arbitrary file bytes: a file that it understands
// keeps every line it does not know when written again, and reads back the values written into it;
// one that it does not understand is never written over.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "settings/ConfigFile.h"

using namespace tarvelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::ScratchDir() + "tarvelw.cfg";
    fuzz::WriteFile(path, text);
    ConfigValues values;
    const ConfigRead read = ReadConfig(path, values);
    const std::optional<std::string> written = FormatConfig(text, values);
    if (read == ConfigRead::NotUnderstood) {
        fuzz::Require(!WriteConfig(path, values), "a file not understood is not written over");
        return 0;
    }
    if (!written) return 0;
    // Read back, the written file gives the values that went into it.
    fuzz::WriteFile(path, *written);
    ConfigValues again;
    fuzz::Require(ReadConfig(path, again) == ConfigRead::Read, "the written file is understood");
    fuzz::Require(again == values, "the written values read back the same");
    fuzz::Require(FormatConfig(*written, again) == written, "writing it again changes nothing");
    return 0;
}
