/*
 * Turns typed words into values that the settings can store, and stored values back into lines
 * whose first column is the key. The functions change no settings: a refusal comes back as false
 * or as a text that says why, and the caller decides whether to store. A path for the menu ROM
 * passes StoredPath first and OutputFolderProblem after it, since the second looks at the folder
 * of the full path.
 */
#include "cli/SettingNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/SettingCaptions.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "settings/CartSize.h"

namespace tarvelin {

namespace {

// The name's column: a name as long as it, or longer, still gets a blank after it.
std::string Padded(const char* key) {
    std::string text(key);
    // A key of 11 letters fills the column with one blank, and one of 12 letters grows it to 13.
    text.resize(std::max<std::size_t>(text.size() + 1, 12), ' ');
    return text;
}

}  // namespace

// Only a match writes value, so after false the caller still has what it put there.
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
    // Both words are padded to five characters, which keeps the labels in one column.
    return Padded(option.key) + (settings.*option.field == 1 ? "on   " : "off  ") + CaptionOf(option).label;
}

std::string PathLine(const PathSetting& path, const Settings& settings) {
    return Padded(path.key) + PrintableText(settings.*path.field);
}

std::string MapperListText(const MapperTable& mappers) {
    std::string text;
    for (int32_t value : mappers.values) {
        // The separator goes before each number but the first; a number's text is never empty, so
        // an empty string means the first one.
        if (!text.empty()) text += '|';
        text += std::to_string(value);
    }
    return text;
}

std::string ConfigLine(const ConfigSetting& setting, const ConfigValues& values) {
    const int64_t value = values.Value(setting);
    std::string shown = setting.kind == ConfigKind::OnOff  ? (value != 0 ? "on" : "off")
                        : setting.kind == ConfigKind::Text ? PrintableText(values.Text(setting))
                                                           : CartSizeText(value);
    if (setting.kind == ConfigKind::Text && shown.empty()) shown = "(auto)";  // the first known emulator found
    // "on" and "8M" are filled to five characters; a longer text such as "(auto)" keeps one blank
    // before the label.
    shown.resize(std::max<std::size_t>(shown.size() + 1, 5), ' ');
    return Padded(setting.key) + shown + CaptionOf(setting).label;
}

std::string MapperLine(const MapperTable& mappers) {
    return Padded("mappers") + (mappers.values.empty() ? std::string("(none)") : MapperListText(mappers));
}

std::string StoredPath(const PathSetting& setting, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "the path is empty";
        return {};
    }
    if (value.find_first_of("\r\n") != std::string::npos) {
        error = "a path cannot hold a line break: the INI file keeps each path on one line";
        return {};
    }
    std::error_code fsError;
    std::filesystem::path absolute = std::filesystem::absolute(PathOf(value), fsError);
    // Normalizing works on the text alone: "../roms" typed in /work/gba becomes "/work/roms", and
    // links are not followed. If the working directory cannot be found, the path stays as typed.
    std::string path = fsError ? value : TextOf(absolute.lexically_normal());
    // Added before the length check, so that the separator counts towards the limit.
    if (setting.field == &Settings::rompath) path = WithTrailingSeparator(path);
    // A longer path would be read back cut to its field.
    if (path.size() > kPathMax) {
        error = "the path " + path + " is too long: a " + setting.key + " holds at most " + std::to_string(kPathMax) +
                " characters";
        return {};
    }
    return path;
}

std::string OutputFolderProblem(const std::string& path) {
    const std::filesystem::path folder = PathOf(path).parent_path();
    std::error_code error;
    // With an error code a failed look does not throw; it counts as no directory, and the second
    // look only picks which of the two reasons is given.
    if (std::filesystem::is_directory(folder, error)) return {};
    const std::string name = TextOf(folder);
    if (std::filesystem::exists(folder, error))
        return name + " is not a directory: the menu ROM cannot be written into it";
    return "the folder " + name + " is not there: make it first";
}

}  // namespace tarvelin
