#include "settings/IniFile.h"

#include <array>

#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

// Lines are read in pieces of at most 249 characters, the line end counted as one of them.
constexpr std::size_t kIniPieceChars = 249;

struct FlagKey {
    const char* key;
    int32_t Settings::*field;
};

constexpr std::array<FlagKey, 10> kFlagKeys{{
    {"number", &Settings::number},
    {"showsmall", &Settings::showsmall},
    {"lookupname", &Settings::lookupname},
    {"cleanlist", &Settings::cleanlist},
    {"usevars", &Settings::usevars},
    {"padsize", &Settings::padsize},
    {"usesplash", &Settings::usesplash},
    {"usembyte", &Settings::usembyte},
    {"expert", &Settings::expert},
    {"showsize", &Settings::showsize},
}};

struct PathKey {
    const char* key;
    std::string Settings::*field;
};

constexpr std::array<PathKey, 5> kPathKeys{{
    {"kestrix", &Settings::kestrix},
    {"romfile", &Settings::romfile},
    {"rompath", &Settings::rompath},
    {"varsfile", &Settings::varsfile},
    {"splashfile", &Settings::splashfile},
}};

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

void ReadSettings(const std::string& path, Settings& settings, MapperTable& mappers) {
    TextLines file(path);
    if (!file.IsOpen()) {
        ParseMapperList(kDefaultMapperList, mappers);
        return;
    }
    bool mapperLineSeen = false;
    std::string piece;
    while (file.NextPiece(piece, kIniPieceChars)) {
        const auto equals = piece.find('=');
        if (equals == std::string::npos) continue;
        const std::string_view key(piece.data(), equals);
        std::string_view value(piece);
        value.remove_prefix(equals + 1);
        if (!value.empty() && value.back() == '\n') value.remove_suffix(1);

        bool matched = false;
        for (const auto& flag : kFlagKeys) {
            if (key == flag.key) {
                settings.*flag.field = (!value.empty() && value[0] == '1') ? 1 : 0;
                matched = true;
            }
        }
        for (const auto& pathKey : kPathKeys) {
            if (key == pathKey.key) {
                std::string text(value);
                if (pathKey.field == &Settings::rompath) text = WithTrailingSeparator(text);
                settings.*pathKey.field = FirstChars(text, kPathMax);
                matched = true;
            }
        }
        if (!matched && key == "mappers") {
            ParseMapperList(piece, mappers);
            mapperLineSeen = true;
        }
    }
    if (!mapperLineSeen) ParseMapperList(kDefaultMapperList, mappers);
}

std::string FormatSettings(const Settings& settings, const MapperTable& mappers) {
    std::string out;
    auto line = [&out](std::string_view text) {
        out.append(text);
        out.append(kLineEnd);
    };
    auto flag = [&](const char* key, int32_t value, const char* comment) {
        line(comment);
        line(std::string(key) + "=" + (value == 1 ? "1" : "0"));
        line("");
    };
    line("# Tarvelin ini");
    line("# lines starting with # are comments ignored by program");
    line("");
    flag("number", settings.number, "# 1 to use numbering of the menu");
    flag("showsmall", settings.showsmall, "# 1 to show multibootable roms <190k in the menu");
    flag("lookupname", settings.lookupname, "# 1 to use names in database for menu");
    flag("cleanlist", settings.cleanlist, "# 1 to clean out the ( and [ stuff from GoodNES roms");
    flag("usevars", settings.usevars, "# 1 to use variables from list");
    flag("padsize", settings.padsize, "# 1 to pad file to power of 2 size for multibooting");
    flag("usesplash", settings.usesplash, "# 1 to use splash screen");
    flag("usembyte", settings.usembyte, "# 1 to use megabyte for sizes");
    flag("expert", settings.expert, "# 1 to use expert mode");
    flag("showsize", settings.showsize, "# 1 to show sizes in filelist");
    line("# path to roms");
    line("rompath=" + std::string(OneLine(settings.rompath)));
    line("# filenames to use");
    line("kestrix=" + std::string(OneLine(settings.kestrix)));
    line("romfile=" + std::string(OneLine(settings.romfile)));
    line("varsfile=" + std::string(OneLine(settings.varsfile)));
    line("splashfile=" + std::string(OneLine(settings.splashfile)));
    line("");
    line("# Mappers to support");
    line("# mapper for Kestrix v9 (vossel)");
    line(std::string("#") + kDefaultMapperList);
    std::string mapperLine = "mappers=";
    for (int32_t value : mappers.values) mapperLine += std::to_string(value) + "|";
    line(mapperLine);
    return out;
}

bool WriteSettings(const std::string& path, const Settings& settings, const MapperTable& mappers) {
    return ReplaceFileWith(path, FormatSettings(settings, mappers));
}

}  // namespace tarvelin
