#include "cli/Completion.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "catalogue/EmulatorFlags.h"
#include "catalogue/PathScan.h"
#include "catalogue/Regions.h"
#include "cli/CommandLine.h"
#include "common/Paths.h"
#include "menurom/ListMarks.h"
#include "settings/CartSize.h"
#include "settings/ConfigTable.h"
#include "settings/IniFile.h"
#include "settings/ProgramFiles.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

namespace {

using Words = std::vector<std::string>;

Words Matching(const Words& words, const std::string& start) {
    if (words.size() == 1 && words[0] == kCompleteFiles) return words;
    Words matching;
    for (const std::string& word : words)
        if (word.starts_with(start)) matching.push_back(word);
    return matching;
}

// The completions of the last item of a comma-separated list ("bad,i" gives "bad,inc"); an item
// given already is not offered again.
Words MatchingListItem(const Words& values, const std::string& current) {
    const std::size_t comma = current.rfind(',');
    const std::string head = comma == std::string::npos ? "" : current.substr(0, comma + 1);
    const std::string last = current.substr(head.size());
    Words given;
    std::istringstream items(head);
    for (std::string item; std::getline(items, item, ',');) given.push_back(item);
    Words matching;
    for (const std::string& value : values)
        if (value.starts_with(last) && std::find(given.begin(), given.end(), value) == given.end())
            matching.push_back(head + value);
    return matching;
}

Words MarkNames() {
    Words names;
    for (const ListMark& mark : kListMarks) names.emplace_back(mark.name);
    return names;
}

Words RegionCodes() {
    Words codes;
    for (const Region& region : kRegions)
        if (*region.code != '\0') codes.emplace_back(region.code);
    return codes;
}

// The words go to bash one a line: a name with a line break in it would come as words that name no
// ROM, so it is left out.
Words OneLineNames(Words names) {
    std::erase_if(names, [](const std::string& name) { return name.find('\n') != std::string::npos; });
    return names;
}

// ROM names for bash to quote as file names; nothing when none matches.
Words Names(const Words& names, const std::string& current) {
    Words matching = Matching(names, current);
    if (matching.empty()) return {};
    matching.insert(matching.begin(), kCompleteNames);
    return matching;
}

// The values an option takes: marks for --mark and region codes for --prefer (comma lists), those of
// its choices ("TEXT:{fit,fill,stretch}"), else a path.
Words OptionValues(const CLI::Option& option, const std::string& current) {
    if (option.check_lname("mark")) return MatchingListItem(MarkNames(), current);
    if (option.check_lname("prefer")) return MatchingListItem(RegionCodes(), current);
    const std::string type = option.get_type_name();
    const auto open = type.find('{');
    const auto close = type.find('}', open);
    if (open == std::string::npos || close == std::string::npos) return {kCompleteFiles};
    Words values;
    std::istringstream choices(type.substr(open + 1, close - open - 1));
    for (std::string choice; std::getline(choices, choice, ',');) values.push_back(choice);
    return Matching(values, current);
}

// "--mark=b": the option's values after "--mark="; a path there is left to the user.
Words JoinedOptionValues(const CLI::App& command, const std::string& current) {
    const std::size_t equals = current.find('=');
    const std::string name = current.substr(0, equals);
    const CLI::Option* option = OptionNamed(command, name);
    if (option == nullptr || option->get_items_expected_min() == 0) return {};
    Words values = OptionValues(*option, current.substr(equals + 1));
    if (values.size() == 1 && values[0] == kCompleteFiles) return {};
    for (std::string& value : values) value = name + "=" + value;
    return values;
}

// The values of `set`: the setting names, then on or off for an option and a file for a path.
Words SetCompletions(const Words& positionals, const std::string& current) {
    if (positionals.empty()) {
        Words names;
        for (const OptionSetting& option : kOptionSettings) names.emplace_back(option.key);
        for (const PathSetting& path : kPathSettings) names.emplace_back(path.key);
        for (const ConfigSetting& setting : kConfigSettings) names.emplace_back(setting.key);
        return Matching(names, current);
    }
    if (positionals.size() > 1) return {};
    if (const ConfigSetting* setting = FindConfigSetting(positionals[0])) {
        if (setting->kind == ConfigKind::OnOff) return Matching({"on", "off"}, current);
        if (setting->kind != ConfigKind::CartSize) return {kCompleteFiles};
        Words sizes;
        for (int64_t size : kCartSizeChoices) sizes.push_back(CartSizeText(size));
        return Matching(sizes, current);
    }
    for (const OptionSetting& option : kOptionSettings)
        if (positionals[0] == option.key) return Matching({"on", "off"}, current);
    return {kCompleteFiles};
}

// The positional option that the next word fills, after given words; null when none takes it.
const CLI::Option* NextPositional(const CLI::App& command, std::size_t given) {
    for (const CLI::Option* option : command.get_options([](const CLI::Option* o) { return o->get_positional(); })) {
        if (option->get_expected_max() >= CLI::detail::expected_max_vector_size) return option;
        const auto takes = static_cast<std::size_t>(std::max(1, option->get_items_expected_max()));
        if (given < takes) return option;
        given -= takes;
    }
    return nullptr;
}

Words FlagChanges(const std::string& current) {
    Words changes;
    for (const char* sign : {"+", "-"})
        for (const EmulatorFlag& flag : kEmulatorFlags) changes.push_back(sign + std::string(flag.name));
    return Matching(changes, current);
}

// `flags`, which reads its words itself: the ROMs and the options, then the changes after "--", or
// wherever a word begins with + or a single -.
Words FlagsCompletions(const Words& words, const std::string& current, const Words& romNames) {
    if (!words.empty() && words.back() == "--mark") return MatchingListItem(MarkNames(), current);
    if (!words.empty() && words.back() == "--match") return {};
    if (current.starts_with("--mark=")) {
        Words marks = MatchingListItem(MarkNames(), current.substr(7));
        for (std::string& mark : marks) mark = "--mark=" + mark;
        return marks;
    }
    const bool changesOnly = std::find(words.begin(), words.end(), "--") != words.end();
    if (changesOnly || current.starts_with('+') || (current.starts_with('-') && !current.starts_with("--")))
        return current == "-" && !changesOnly ? Matching({"--all", "--dry-run", "--mark", "--match", "--help"}, "")
                                              : FlagChanges(current);
    if (current.starts_with("--")) return Matching({"--all", "--dry-run", "--mark", "--match", "--help"}, current);
    // A ROM, or after one the changes.
    Words offered = Matching(romNames, current);
    if (!words.empty()) {
        const Words changes = FlagChanges(current);
        offered.insert(offered.end(), changes.begin(), changes.end());
    }
    if (offered.empty()) return {};
    offered.insert(offered.begin(), kCompleteNames);
    return offered;
}

}  // namespace

Words Completions(const CLI::App& app, const Words& before, const std::string& current,
                  const RomNamesSource& romNames) {
    const CLI::App* command = &app;
    bool help = false;
    Words positionals;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string& word = before[i];
        if (command != &app && command->get_prefix_command()) {
            positionals.assign(before.begin() + static_cast<std::ptrdiff_t>(i), before.end());
            break;
        }
        if (IsOptionWord(word)) {
            if (!TakesValue(*command, word)) continue;
            if (i + 1 == before.size()) return OptionValues(*OptionNamed(*command, word), current);
            ++i;
            continue;
        }
        if (command == &app && !help && word == "help") {
            help = true;
            continue;
        }
        if (!NamedSubcommands(*command).empty()) {
            command = SubcommandNamed(*command, word);
            if (command == nullptr) return {};
            continue;
        }
        positionals.push_back(word);
    }
    if (command != &app && command->get_prefix_command())
        return FlagsCompletions(positionals, current, OneLineNames(romNames(before)));
    if (IsOptionWord(current) && current.find('=') != std::string::npos) return JoinedOptionValues(*command, current);
    if (IsOptionWord(current) || current == "-") {
        Words names;
        for (const std::string& name : OptionNames(*command))
            if (name.starts_with(current)) names.push_back(name);
        return names;
    }
    if (!NamedSubcommands(*command).empty()) {
        Words names;
        for (const CLI::App* sub : NamedSubcommands(*command)) names.push_back(sub->get_name());
        return Matching(names, current);
    }
    if (help) return {};
    if (CommandPathName(*command) == "set") return SetCompletions(positionals, current);
    const CLI::Option* next = NextPositional(*command, positionals.size());
    if (next == nullptr) return {};
    if (next->get_name() == "SELECTOR") return Names(OneLineNames(romNames(before)), current);
    if (next->get_name() == "POSITION") return Matching({"first", "last"}, current);
    // A title, a number or a list of numbers is the user's to type; the other positionals are files.
    for (const char* typed : {"TITLE", "N", "NUMBERS", "COMMAND"})
        if (next->get_name() == typed) return {};
    return {kCompleteFiles};
}

Words RomFileNamesOf(const std::string& programDir, CopyKind copyKind) {
    AppState state = AppState::ForProgramDir(programDir, copyKind);
    Settings& settings = state.settings;
    (void)ReadSettings(state.IniPath(), settings, state.mappers);
    // An installed copy without a ROM folder has no ROMs to offer.
    if (settings.rompath.empty()) return {};
    Words names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(PathOf(settings.rompath), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = TextOf(it->path().filename());
        if (IsRomFileName(name) && it->is_regular_file(error)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tarvelin
