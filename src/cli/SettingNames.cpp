#include "cli/SettingNames.h"

#include <cstdio>

#include "common/Texts.h"

namespace tarvelin {

namespace {

std::string Padded(const char* key) {
    char text[16];
    std::snprintf(text, sizeof text, "%-12s", key);
    return text;
}

}  // namespace

const FlagSetting* FindFlagSetting(std::string_view key) {
    for (const FlagSetting& flag : kFlagSettings)
        if (key == flag.key) return &flag;
    return nullptr;
}

const PathSetting* FindPathSetting(std::string_view key) {
    for (const PathSetting& path : kPathSettings)
        if (key == path.key) return &path;
    return nullptr;
}

bool ParseOnOff(std::string_view text, int32_t& value) {
    const std::string folded = FoldAscii(text);
    if (folded == "on" || folded == "1" || folded == "yes" || folded == "true") {
        value = 1;
        return true;
    }
    if (folded == "off" || folded == "0" || folded == "no" || folded == "false") {
        value = 0;
        return true;
    }
    return false;
}

std::string FlagLine(const FlagSetting& flag, const Settings& settings) {
    return Padded(flag.key) + (settings.*flag.field == 1 ? "on   " : "off  ") + flag.label;
}

std::string PathLine(const PathSetting& path, const Settings& settings) {
    return Padded(path.key) + settings.*path.field;
}

std::string MapperListText(const MapperTable& mappers) {
    std::string text;
    for (int32_t value : mappers.values) {
        if (!text.empty()) text += '|';
        text += std::to_string(value);
    }
    return text;
}

std::string MapperLine(const MapperTable& mappers) {
    return Padded("mappers") + (mappers.values.empty() ? std::string("(none)") : MapperListText(mappers));
}

}  // namespace tarvelin
