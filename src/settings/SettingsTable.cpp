#include "settings/SettingsTable.h"

namespace tarvelin {

const OptionSetting* FindOptionSetting(std::string_view key) {
    for (const OptionSetting& option : kOptionSettings)
        if (key == option.key) return &option;
    return nullptr;
}

const PathSetting* FindPathSetting(std::string_view key) {
    for (const PathSetting& path : kPathSettings)
        if (key == path.key) return &path;
    return nullptr;
}

}  // namespace tarvelin
