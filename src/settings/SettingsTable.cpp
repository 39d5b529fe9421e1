/*
 * Finds option and path rows by linear search, by key or by the Settings member they describe.
 */
#include "settings/SettingsTable.h"

namespace tarvelin {

const OptionSetting* FindOptionSetting(std::string_view key) {
    for (const OptionSetting& option : kOptionSettings)
        if (key == option.key) return &option;
    return nullptr;
}

std::size_t OptionIndex(int32_t Settings::*field) {
    // Member pointers are equal only for the same member: &Settings::cleanlist gives 3, its row's
    // place.
    for (std::size_t i = 0; i < kOptionSettings.size(); ++i)
        if (kOptionSettings[i].field == field) return i;
    return 0;  // not reached: every option field has its row
}

const PathSetting* FindPathSetting(std::string_view key) {
    for (const PathSetting& path : kPathSettings)
        if (key == path.key) return &path;
    return nullptr;
}

}  // namespace tarvelin
