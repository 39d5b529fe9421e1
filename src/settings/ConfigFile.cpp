#include "settings/ConfigFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

// Far more than the few lines of ours; a larger file is no settings file.
constexpr uint64_t kMaxConfigLength = 1 << 20;

constexpr std::string_view kHeader = "# Tarvelin settings that tarvelw.ini has no line for";

// One line of the file: its bytes with their line end, and its text without it.
struct RawLine {
    std::string_view bytes;
    std::string_view text;
};

std::vector<RawLine> SplitLines(std::string_view text) {
    std::vector<RawLine> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view bytes = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        std::string_view line = bytes;
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back({bytes, line});
        text.remove_prefix(bytes.size());
    }
    return lines;
}

bool IsCommentOrBlank(std::string_view line) {
    return line.starts_with('#') || line.find_first_not_of(" \t") == std::string_view::npos;
}

// The setting that a "key=value" line sets, or nullptr for any other line.
const ConfigSetting* SettingOfLine(std::string_view line, std::string_view& value) {
    if (IsCommentOrBlank(line)) return nullptr;
    const auto equals = line.find('=');
    const ConfigSetting* setting = FindConfigSetting(line.substr(0, equals));
    if (setting) value = line.substr(equals + 1);
    return equals == std::string_view::npos ? nullptr : setting;
}

// False for text that is not ours: a NUL byte (UTF-16, a binary), or a line that is neither a
// comment nor "key=value".
bool Understood(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    for (const RawLine& line : SplitLines(text)) {
        if (IsCommentOrBlank(line.text)) continue;
        const auto equals = line.text.find('=');
        if (equals == std::string_view::npos || equals == 0) return false;
    }
    return true;
}

std::string SettingLine(const ConfigSetting& setting, const ConfigValues& values) {
    return std::string(setting.key) + "=" + ConfigValueText(setting, values) + kLineEnd;
}

}  // namespace

ConfigRead ReadConfig(const std::string& path, ConfigValues& values) {
    const std::optional<std::string> text = ReadWholeFile(path, kMaxConfigLength);
    if (!text) {
        std::error_code error;
        return std::filesystem::exists(PathOf(path), error) ? ConfigRead::NotUnderstood : ConfigRead::Missing;
    }
    if (!Understood(*text)) return ConfigRead::NotUnderstood;
    std::string_view body(*text);
    if (body.starts_with(kUtf8ByteOrderMark)) body.remove_prefix(kUtf8ByteOrderMark.size());
    for (const RawLine& line : SplitLines(body)) {
        std::string_view value;
        if (const ConfigSetting* setting = SettingOfLine(line.text, value))
            (void)ParseConfigValue(*setting, value, values);  // a value that is none keeps the old one
    }
    return ConfigRead::Read;
}

std::optional<std::string> FormatConfig(std::string_view oldText, const ConfigValues& values) {
    if (!Understood(oldText)) return std::nullopt;
    std::string out;
    if (oldText.empty()) out = std::string(kHeader) + kLineEnd;
    if (oldText.starts_with(kUtf8ByteOrderMark)) {
        out += kUtf8ByteOrderMark;
        oldText.remove_prefix(kUtf8ByteOrderMark.size());
    }
    std::array<bool, kConfigSettings.size()> written{};
    for (const RawLine& line : SplitLines(oldText)) {
        std::string_view value;
        const ConfigSetting* setting = SettingOfLine(line.text, value);
        if (!setting) {
            out += line.bytes;
            // A last line without its line end gets one before the lines that follow it; one that
            // ends with a CR already, only the LF that makes it one line end.
            if (!line.bytes.ends_with('\n')) out += line.bytes.ends_with('\r') ? "\n" : kLineEnd;
            continue;
        }
        bool& done = written[static_cast<std::size_t>(setting - kConfigSettings.data())];
        if (!done) out += SettingLine(*setting, values);
        done = true;
    }
    for (std::size_t i = 0; i < kConfigSettings.size(); ++i)
        if (!written[i]) out += SettingLine(kConfigSettings[i], values);
    return out;
}

bool WriteConfig(const std::string& path, const ConfigValues& values, int* errorNumber) {
    if (errorNumber) *errorNumber = 0;
    std::string oldText;
    if (CanOpenForReading(path)) {
        const std::optional<std::string> text = ReadWholeFile(path, kMaxConfigLength);
        if (!text) return false;
        oldText = *text;
    } else {
        std::error_code error;
        if (std::filesystem::exists(PathOf(path), error)) return false;
    }
    const std::optional<std::string> newText = FormatConfig(oldText, values);
    return newText && ReplaceFileWith(path, *newText, errorNumber);
}

}  // namespace tarvelin
