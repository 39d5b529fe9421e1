#include "settings/IniFile.h"

#include <filesystem>
#include <system_error>

#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "common/Texts.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

namespace {

// A path as the file can hold it: one line, no line break.
std::string_view OneLine(std::string_view path) {
    const auto cut = path.find_first_of("\r\n");
    return cut == std::string_view::npos ? path : path.substr(0, cut);
}

}  // namespace

void ParseMapperList(std::string_view line, MapperTable& mappers) {
    mappers.values.clear();
    constexpr std::string_view kPrefix = "mappers=";
    std::size_t pos = line.size() >= kPrefix.size() ? kPrefix.size() : line.size();
    auto atEnd = [&](std::size_t p) { return p >= line.size() || line[p] == '\n'; };
    while (!atEnd(pos) && mappers.count() < kMaxMappers) {
        const std::size_t start = pos;
        while (!atEnd(pos) && line[pos] != '|' && pos - start < 3) ++pos;
        mappers.values.push_back(ParseLeadingInt(line.substr(start, pos - start)));
        if (atEnd(pos)) break;
        ++pos;  // the separator, or the character after a three-character item
    }
}

IniRead ReadSettings(const std::string& path, Settings& settings, MapperTable& mappers) {
    TextLines file(path, {.maxBytes = kMaxIniBytes});
    if (!file.IsOpen()) {
        ParseMapperList(kDefaultMapperList, mappers);
        std::error_code error;
        return std::filesystem::is_regular_file(PathOf(path), error) ? IniRead::NotUnderstood : IniRead::Missing;
    }
    bool mapperLineSeen = false;
    bool settingSeen = false, otherSeen = false;
    // Each line is read whole: the tail of a long comment is no setting, and a long path is not cut
    // into a second line.
    std::string line;
    while (file.NextLine(line)) {
        if (!line.empty() && line[0] == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            otherSeen = otherSeen || line.find_first_not_of(" \t\r") != std::string::npos;
            continue;
        }
        const std::string_view key(line.data(), equals);
        std::string_view value(line);
        value.remove_prefix(equals + 1);

        settingSeen = settingSeen || FindOptionSetting(key) || FindPathSetting(key) || key == "mappers";
        if (const OptionSetting* option = FindOptionSetting(key)) {
            settings.*option->field = (!value.empty() && value[0] == '1') ? 1 : 0;
        } else if (const PathSetting* pathSetting = FindPathSetting(key)) {
            // Cut to the field; the ROM path keeps its separator within it.
            settings.*pathSetting->field = pathSetting->field == &Settings::rompath
                                               ? WithTrailingSeparator(FirstChars(value, kPathMax - 1))
                                               : FirstChars(value, kPathMax);
        } else if (key == "mappers") {
            ParseMapperList(line, mappers);
            mapperLineSeen = true;
        }
    }
    if (!mapperLineSeen) ParseMapperList(kDefaultMapperList, mappers);
    // Text without one setting in it (another program's file, or one in UTF-16) is no INI file
    // of ours, nor is one far longer than the 45 lines: writing the settings over it would lose it.
    if (file.Cut()) return IniRead::NotUnderstood;
    return settingSeen || !otherSeen ? IniRead::Read : IniRead::NotUnderstood;
}

std::string FormatSettings(const Settings& settings, const MapperTable& mappers) {
    std::string out;
    auto line = [&out](std::string_view text) {
        out.append(text);
        out.append(kLineEnd);
    };
    // A comment of several lines is written as several lines; one of none as none.
    auto comment = [&line](std::string_view text) {
        while (!text.empty()) {
            const auto end = text.find('\n');
            line(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
    };
    line("# Tarvelin ini");
    line("# lines starting with # are comments ignored by program");
    line("");
    for (const OptionSetting& option : kOptionSettings) {
        comment(option.iniComment);
        line(std::string(option.key) + "=" + (settings.*option.field == 1 ? "1" : "0"));
        line("");
    }
    for (const PathSetting& path : kPathSettings) {
        comment(path.iniComment);
        line(std::string(path.key) + "=" + std::string(OneLine(settings.*path.field)));
    }
    line("");
    line("# Mappers to support");
    line("# mapper for Kestrix v9 (vossel)");
    line(std::string("#") + kDefaultMapperList);
    std::string mapperLine = "mappers=";
    for (int32_t value : mappers.values) mapperLine += std::to_string(value) + "|";
    line(mapperLine);
    return out;
}

bool WriteSettings(const std::string& path, const Settings& settings, const MapperTable& mappers, int* errorNumber) {
    return ReplaceFileWith(path, FormatSettings(settings, mappers), errorNumber);
}

}  // namespace tarvelin
