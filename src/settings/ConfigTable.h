// The settings that tarvelw.ini has no line for (it keeps its 45), each described once: its key in
// tarvelw.cfg, which is also its name on the command line, its kind, its value without a line and
// whether a change asks for a new scan. The file, `tarvelin set` and `tarvelin options`, and the
// options dialog's boxes all take them from here, so a new on/off setting is one row of
// kConfigSettings, and its captions one row of app/SettingCaptions.h; the code reads it with
// values.On("key"), checked when it compiles.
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
    Text,      // written as it is, on one line; no box in the options dialog
};

struct ConfigSetting {
    const char* key;  // the file's key and the command-line name
    ConfigKind kind;
    int64_t initial;  // the value that a file without the line gives
    bool rescans;     // a change asks for a new scan (else the list is refilled)
};

// In the order in which a new file lists them.
inline constexpr std::array kConfigSettings{
    ConfigSetting{"cartsize", ConfigKind::CartSize, kCartridgeLimit, false},
    ConfigSetting{"subfolders", ConfigKind::OnOff, 0, true},
    ConfigSetting{"nointrotitles", ConfigKind::OnOff, 0, true},
    ConfigSetting{"softpatch", ConfigKind::OnOff, 1, true},
    ConfigSetting{"autopal", ConfigKind::OnOff, 0, true},
    ConfigSetting{"tryemulator", ConfigKind::Text, 0, false},
    ConfigSetting{"scancache", ConfigKind::OnOff, 1, false},
};

// The longest text setting kept: a command line of a program and its arguments.
inline constexpr std::size_t kMaxConfigText = 1024;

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

    // Text settings.
    const std::string& Text(ConfigKey key) const { return texts_[key.index]; }
    const std::string& Text(const ConfigSetting& setting) const { return texts_[IndexOf(setting)]; }
    void SetText(const ConfigSetting& setting, std::string text) { texts_[IndexOf(setting)] = std::move(text); }
    // True when the setting has the same value in both.
    bool Same(const ConfigSetting& setting, const ConfigValues& other) const {
        return Value(setting) == other.Value(setting) && Text(setting) == other.Text(setting);
    }

    bool operator==(const ConfigValues&) const = default;

private:
    static std::size_t IndexOf(const ConfigSetting& setting) {
        return static_cast<std::size_t>(&setting - kConfigSettings.data());
    }

    std::array<int64_t, kConfigSettings.size()> values_;
    std::array<std::string, kConfigSettings.size()> texts_;
};

// The value as the file writes it ("1", "0", "8M", a text as it is), and read back into values; false,
// with values unchanged, for a text that is none (a text setting takes any line up to kMaxConfigText).
std::string ConfigValueText(const ConfigSetting& setting, const ConfigValues& values);
bool ParseConfigValue(const ConfigSetting& setting, std::string_view text, ConfigValues& values);

}  // namespace tarvelin
