// The settings that tarvelw.ini has no line for (it keeps its 45), each described once: its key in
// tarvelw.cfg, which is also its name on the command line, its kind, its value without a line, whether
// a change asks for a new scan, and the options dialog's text for it. The file, `tarvelin set` and
// `tarvelin options`, and the options dialog's boxes all take them from here, so a new on/off setting
// is one row of kConfigSettings; the code reads it with values.On("key"), checked when it compiles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/CartSize.h"

namespace tarvelin {

enum class ConfigKind {
    OnOff,     // written 1 or 0; a box in the options dialog
    CartSize,  // written "8M"
};

struct ConfigSetting {
    const char* key;  // the file's key and the command-line name
    ConfigKind kind;
    int64_t initial;      // the value that a file without the line gives
    bool rescans;         // a change asks for a new scan (else the list is refilled)
    const char* label;    // the options dialog's box, and the label of `tarvelin options`
    const char* tooltip;  // and its tooltip
};

// In the order in which a new file lists them.
inline constexpr std::array kConfigSettings{
    ConfigSetting{"cartsize", ConfigKind::CartSize, kCartridgeLimit, false, "Cartridge Size",
                  "Cartridge size: the menu ROM is to fit it (Make Roms (Split) writes one file for each)"},
    ConfigSetting{"subfolders", ConfigKind::OnOff, 0, true, "Scan Subfolders",
                  "Scan the folders below the rom path too"},
    ConfigSetting{"nointrotitles", ConfigKind::OnOff, 0, true, "No-Intro Titles",
                  "Clean rom names the No-Intro way: up to the first ( or [, with The, A or An put in front"},
};

// The row with this key (letter case counts), or nullptr.
const ConfigSetting* FindConfigSetting(std::string_view key);

consteval std::size_t ConfigIndex(std::string_view key) {
    for (std::size_t i = 0; i < kConfigSettings.size(); ++i)
        if (key == kConfigSettings[i].key) return i;
    throw "no such setting in kConfigSettings";  // stops the build: a key used is a key of the table
}

// A key of the table, checked when the program is built.
struct ConfigKey {
    consteval ConfigKey(const char* key) : index(ConfigIndex(key)) {}
    std::size_t index;
};

// The value of each setting of the table, in table order.
class ConfigValues {
public:
    ConfigValues();  // every setting at its initial value

    int64_t Value(ConfigKey key) const { return values_[key.index]; }
    bool On(ConfigKey key) const { return values_[key.index] != 0; }
    void Set(ConfigKey key, int64_t value) { values_[key.index] = value; }
    // The same for a row found at run time.
    int64_t Value(const ConfigSetting& setting) const { return values_[IndexOf(setting)]; }
    void Set(const ConfigSetting& setting, int64_t value) { values_[IndexOf(setting)] = value; }

    bool operator==(const ConfigValues&) const = default;

private:
    static std::size_t IndexOf(const ConfigSetting& setting) {
        return static_cast<std::size_t>(&setting - kConfigSettings.data());
    }

    std::array<int64_t, kConfigSettings.size()> values_;
};

// The value as the file writes it ("1", "0", "8M"), and read back; nullopt for a text that is none.
std::string ConfigValueText(const ConfigSetting& setting, int64_t value);
std::optional<int64_t> ParseConfigValue(const ConfigSetting& setting, std::string_view text);

}  // namespace tarvelin
