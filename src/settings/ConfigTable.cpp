/*
 * Looks up rows of the settings table and turns their values into text and back. Formatter and
 * parser both branch on the row's kind; numbers and texts lie in separate arrays, each at the
 * row's index.
 */
#include "settings/ConfigTable.h"

namespace tarvelin {

const ConfigSetting* FindConfigSetting(std::string_view key) {
    // The result must point into the table itself: ConfigValues derives its index from the row's
    // address.
    for (const ConfigSetting& setting : kConfigSettings)
        if (key == setting.key) return &setting;
    return nullptr;
}

ConfigValues::ConfigValues() {
    for (std::size_t i = 0; i < kConfigSettings.size(); ++i) values_[i] = kConfigSettings[i].initial;
}

std::string ConfigValueText(const ConfigSetting& setting, const ConfigValues& values) {
    const int64_t value = values.Value(setting);
    switch (setting.kind) {
        case ConfigKind::OnOff: return value != 0 ? "1" : "0";
        case ConfigKind::CartSize: return CartSizeText(value);
        case ConfigKind::Text: return values.Text(setting);
    }
    return {};
}

bool ParseConfigValue(const ConfigSetting& setting, std::string_view text, ConfigValues& values) {
    std::optional<int64_t> parsed;
    switch (setting.kind) {
        case ConfigKind::OnOff:
            if (text == "1") parsed = 1;
            if (text == "0") parsed = 0;
            break;
        case ConfigKind::CartSize: parsed = ParseCartSize(text); break;
        case ConfigKind::Text:
            // The length 3 keeps the NUL in the set, which a plain literal would end before.
            if (text.size() > kMaxConfigText || text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos)
                return false;
            values.SetText(setting, std::string(text));
            return true;
    }
    if (!parsed) return false;
    values.Set(setting, *parsed);
    return true;
}

}  // namespace tarvelin
