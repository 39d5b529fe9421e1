#include "cli/SettingNames.h"

#include <algorithm>
#include <cstdio>

#include "common/Texts.h"
#include "menurom/CartridgeFit.h"

namespace tarvelin {

namespace {

std::string Padded(const char* key) {
    char text[16];
    std::snprintf(text, sizeof text, "%-12s", key);
    return text;
}

}  // namespace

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

std::string OptionLine(const OptionSetting& option, const Settings& settings) {
    return Padded(option.key) + (settings.*option.field == 1 ? "on   " : "off  ") + option.label;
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

std::string CartSizeLine(int64_t cartSize) {
    std::string size = CartSizeText(cartSize);
    size.resize(std::max<std::size_t>(size.size() + 1, 5), ' ');
    return Padded("cartsize") + size + "Cartridge Size";
}

std::string MapperLine(const MapperTable& mappers) {
    return Padded("mappers") + (mappers.values.empty() ? std::string("(none)") : MapperListText(mappers));
}

}  // namespace tarvelin
