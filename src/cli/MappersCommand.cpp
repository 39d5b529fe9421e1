// `tarvelin mappers`: shows or replaces the list of supported mapper numbers in tarvelw.ini. A ROM
// whose mapper is not in the list is marked "Incompatible".
#include <cstdio>

#include "app/Saves.h"
#include "cli/Commands.h"
#include "cli/SettingNames.h"
#include "settings/IniFile.h"

namespace tarvelin {

namespace {

// The mapper numbers that an iNES header can give ((byte 6 >> 4) + byte 7).
constexpr int kHighestMapper = 270;

// Splits text at each of the characters in separators.
std::vector<std::string> SplitAt(const std::string& text, const char* separators) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(separators, pos);
        pieces.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) return pieces;
        pos = end + 1;
    }
}

// Numbers separated by "|" or "," (a "|" after the last one, as the INI file writes it, is allowed)
// or by blanks, over any number of arguments. False, with error set, when an item is not a mapper
// number or the list is longer than the INI file's reader keeps.
bool ParseMappers(const std::vector<std::string>& arguments, MapperTable& mappers, std::string& error) {
    mappers.values.clear();
    for (const std::string& argument : arguments) {
        const std::vector<std::string> pieces = SplitAt(argument, "|,");
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            std::vector<std::string> items;
            for (std::string& item : SplitAt(pieces[i], " \t"))
                if (!item.empty()) items.push_back(std::move(item));
            if (items.empty()) {
                if (i + 1 == pieces.size() && i > 0) continue;
                error = "an empty item in \"" + argument + "\"";
                return false;
            }
            for (const std::string& item : items) {
                if (item.size() > 3 || item.find_first_not_of("0123456789") != std::string::npos ||
                    std::stoi(item) > kHighestMapper) {
                    error = "\"" + item + "\" is not a mapper number (0 to " + std::to_string(kHighestMapper) + ")";
                    return false;
                }
                mappers.values.push_back(std::stoi(item));
            }
        }
    }
    if (mappers.values.size() > static_cast<std::size_t>(kMaxMappers)) {
        error = "the list is too long for the INI file: at most " + std::to_string(kMaxMappers) + " numbers";
        return false;
    }
    return true;
}

}  // namespace

void AddMappersCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("mappers", "Show or replace the supported mapper numbers");
    auto numbers = std::make_shared<std::vector<std::string>>();
    auto useDefault = std::make_shared<bool>(false);
    auto none = std::make_shared<bool>(false);
    auto* list = command->add_option("NUMBERS", *numbers, "The mapper numbers, separated by |, commas or blanks");
    auto* defaultFlag = command->add_flag("--default", *useDefault, "Go back to the built-in list of 49 mappers");
    AddQuietFlag(command);
    auto* noneFlag = command->add_flag("--none", *none, "An empty list: every ROM counts as Incompatible");
    defaultFlag->excludes(list)->excludes(noneFlag);
    noneFlag->excludes(list);
    command->footer(
        "Without arguments the list is shown. A new list replaces the old one in tarvelw.ini; it takes\n"
        "effect at the next scan.\n\n"
        "Examples:\n"
        "  tarvelin mappers\n"
        "  tarvelin mappers '0|1|2|4'\n"
        "  tarvelin mappers 0 1 2 3 4 7\n"
        "  tarvelin mappers --default");
    table.Add(command, [&global, numbers, useDefault, none] {
        MapperTable replacement;
        const bool change = !numbers->empty() || *useDefault || *none;
        if (*useDefault) {
            ParseMapperList(kDefaultMapperList, replacement);
        } else if (!numbers->empty()) {
            std::string error;
            if (!ParseMappers(*numbers, replacement, error)) {
                PrintError("mappers: " + error);
                return kExitUsage;
            }
        }
        Session session(global);
        if (change && !session.LockForChanges()) return kExitFailed;
        session.LoadSettings();
        if (change) {
            session.state.mappers = replacement;
            if (!session.Saved(WriteSettingsFile(session.state))) return kExitFailed;
        }
        std::printf("%s\n", MapperLine(session.state.mappers).c_str());
        return kExitOk;
    });
}

}  // namespace tarvelin
