#include "settings/ConfigTable.h"

namespace tarvelin {

const ConfigSetting* FindConfigSetting(std::string_view key) {
    for (const ConfigSetting& setting : kConfigSettings)
        if (key == setting.key) return &setting;
    return nullptr;
}

ConfigValues::ConfigValues() {
    for (std::size_t i = 0; i < kConfigSettings.size(); ++i) values_[i] = kConfigSettings[i].initial;
}

std::string ConfigValueText(const ConfigSetting& setting, int64_t value) {
    switch (setting.kind) {
        case ConfigKind::OnOff: return value != 0 ? "1" : "0";
        case ConfigKind::CartSize: return CartSizeText(value);
    }
    return {};
}

std::optional<int64_t> ParseConfigValue(const ConfigSetting& setting, std::string_view text) {
    switch (setting.kind) {
        case ConfigKind::OnOff:
            if (text == "1") return 1;
            if (text == "0") return 0;
            return std::nullopt;
        case ConfigKind::CartSize: return ParseCartSize(text);
    }
    return std::nullopt;
}

}  // namespace tarvelin
