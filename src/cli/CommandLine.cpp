#include "cli/CommandLine.h"

#include <algorithm>
#include <sstream>

namespace tarvelin {

namespace {

constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kColumnWidth = 26;

// The words of text in lines of at most width columns (a longer word has a line of its own), each
// line after the first started by indent blanks.
std::string WrapWords(const std::string& text, std::size_t width, std::size_t indent, std::size_t column) {
    std::istringstream words(text);
    std::string out, word;
    bool lineStart = true;
    while (words >> word) {
        if (!lineStart && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
    }
    return out;
}

// The descriptions and footers are written with line breaks of their own: the lines of a paragraph
// are joined and wrapped anew at width; indented lines (examples) and blank ones stay as they are, and
// a line that ends with ':' ends its paragraph.
std::string Reflow(const std::string& text, std::size_t width) {
    std::istringstream lines(text);
    std::string out, paragraph, line;
    const auto endParagraph = [&] {
        if (!paragraph.empty()) out += WrapWords(paragraph, width, 0, 0) + "\n";
        paragraph.clear();
    };
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == ' ') {
            endParagraph();
            out += line + "\n";
            continue;
        }
        paragraph += (paragraph.empty() ? "" : " ") + line;
        if (line.back() == ':') endParagraph();
    }
    endParagraph();
    if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
    return out;
}

class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() {
        column_width(kColumnWidth);
        // What the user types after tarvelin is a command, whatever the parser calls it.
        label("SUBCOMMAND", "COMMAND");
    }

    std::string make_option(const CLI::Option* option, bool positional) const override {
        return Row(make_option_name(option, positional) + make_option_opts(option),
                   make_option_desc(option) + InWords(" (needs ", option->get_needs(), ")") +
                       InWords(" (not with ", option->get_excludes(), ")"));
    }

    // What the user types after the option's name, and nothing of the parser's own: a positional's
    // name says it all, and "REQUIRED", "..." and the checks' names ("SIZE:SIZE") are left out. A
    // choice shows its choices: "--scale {fit,fill,stretch}".
    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_positional() || option->get_type_size() == 0) return {};
        const std::string type = option->get_type_name();
        const std::size_t colon = type.find(':');
        if (colon == std::string::npos) return type.empty() ? "" : " " + type;
        const std::string check = type.substr(colon + 1);
        return " " + (check.rfind('{', 0) == 0 ? check : type.substr(0, colon));
    }

    // "[OPTIONS]" only where there is an option besides --help: `splash render [SPLASH] PNG`.
    std::string make_usage(const CLI::App* command, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(command, std::move(name));
        const auto options = command->get_options([command](const CLI::Option* option) {
            return option->nonpositional() && option != command->get_help_ptr();
        });
        const std::string badge = " [" + get_label("OPTIONS") + "]";
        if (const auto at = usage.find(badge); options.empty() && at != std::string::npos)
            usage.erase(at, badge.size());
        return usage;
    }

    std::string make_description(const CLI::App* command) const override {
        return Reflow(CLI::Formatter::make_description(command), kHelpWidth);
    }

    std::string make_footer(const CLI::App* command) const override {
        return Reflow(CLI::Formatter::make_footer(command), kHelpWidth);
    }

    std::string make_subcommand(const CLI::App* command) const override {
        return Row(command->get_name(), command->get_description());
    }

private:
    // " (not with --json or --menu)": the options named in words, or nothing.
    template <typename Options>
    static std::string InWords(const char* before, const Options& options, const char* after) {
        std::vector<std::string> names;
        for (const CLI::Option* option : options) names.push_back(option->get_name());
        if (names.empty()) return {};
        std::string text = before;
        for (std::size_t i = 0; i < names.size(); ++i)
            text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
        return text + after;
    }

    // "  NAME" in the first column, the description after it, its words wrapped at kHelpWidth under
    // the second column; a name too long for its column puts the description on the next line.
    std::string Row(const std::string& name, const std::string& description) const {
        std::string out = "  " + name;
        if (description.empty()) return out + "\n";
        if (out.size() + 1 > column_width_) {
            out += "\n" + std::string(column_width_, ' ');
        } else {
            out += std::string(column_width_ - out.size(), ' ');
        }
        out += WrapWords(description, kHelpWidth, column_width_, column_width_);
        return out + "\n";
    }
};

// The slips between a and b: a letter left out, added, changed, or two neighbours swapped, each one
// slip ("biuld" is one from "build", as git counts it).
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // Three rows: the one two letters back is where a swap is counted from.
    std::vector<std::size_t> twoBack(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], twoBack[j - 2] + 1);
        }
        std::swap(twoBack, previous);
        std::swap(previous, row);
    }
    return previous[b.size()];
}

}  // namespace

std::shared_ptr<CLI::Formatter> MakeHelpFormatter() { return std::make_shared<HelpFormatter>(); }

std::string CommandPathName(const CLI::App& command) {
    std::string name;
    for (const CLI::App* level = &command; level->get_parent() != nullptr; level = level->get_parent())
        name = level->get_name() + (name.empty() ? "" : " ") + name;
    return name;
}

std::vector<const CLI::App*> NamedSubcommands(const CLI::App& command) {
    return command.get_subcommands(
        [](const CLI::App* sub) { return !sub->get_name().empty() && !sub->get_disabled(); });
}

bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

const CLI::Option* OptionNamed(const CLI::App& command, const std::string& word) {
    if (word.find('=') != std::string::npos) return nullptr;
    for (const CLI::App* level = &command; level != nullptr; level = level->get_parent())
        if (const CLI::Option* option = level->get_option_no_throw(word)) return option;
    return nullptr;
}

bool TakesValue(const CLI::App& command, const std::string& word) {
    const CLI::Option* option = OptionNamed(command, word);
    return option != nullptr && option->get_items_expected_min() > 0;
}

const CLI::App* SubcommandNamed(const CLI::App& command, const std::string& word) {
    for (const CLI::App* sub : NamedSubcommands(command))
        if (sub->check_name(word)) return sub;
    return nullptr;
}

std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::App* level = &command; level != nullptr; level = level->get_parent()) {
        for (const CLI::Option* option : level->get_options()) {
            if (option->get_positional()) continue;
            for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
            for (const std::string& name : option->get_snames()) names.push_back("-" + name);
        }
    }
    std::vector<std::string> unique;
    for (const std::string& name : names)
        if (std::find(unique.begin(), unique.end(), name) == unique.end()) unique.push_back(name);
    return unique;
}

// Whether word is candidate with letters left out, its first one kept: "clr" of "clear".
bool IsShortFormOf(const std::string& word, const std::string& candidate) {
    if (word.size() < 2 || candidate.empty() || word.front() != candidate.front()) return false;
    std::size_t at = 0;
    for (char c : candidate)
        if (at < word.size() && word[at] == c) ++at;
    return at == word.size();
}

std::string ClosestName(const std::string& word, const std::vector<std::string>& candidates) {
    std::string closest;
    std::size_t best = 0;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(word, candidate);
        // Two slips at most, and fewer than a third of the name: "lst" is list, "frob" is nothing;
        // two letters left out of a short name count too ("clr" is clear).
        if (distance > 2 || (distance * 3 > candidate.size() && !IsShortFormOf(word, candidate))) continue;
        if (closest.empty() || distance < best) {
            closest = candidate;
            best = distance;
        }
    }
    return closest;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string closest = ClosestName(word, candidates);
    return closest.empty() ? "" : " (did you mean '" + closest + "'?)";
}

CommandWords FindCommandWords(const CLI::App& app, const std::vector<std::string>& words) {
    CommandWords found;
    found.command = &app;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") break;
        if (IsOptionWord(word)) {
            if (TakesValue(*found.command, word)) ++i;
            const std::string name = word.substr(0, word.find('='));
            if (found.unknownOption.empty() && OptionNamed(*found.command, name) == nullptr) found.unknownOption = name;
            continue;
        }
        if (found.command == &app && !found.help && word == "help") {
            found.help = true;
            continue;
        }
        if (NamedSubcommands(*found.command).empty()) break;
        const CLI::App* next = SubcommandNamed(*found.command, word);
        if (next == nullptr) {
            found.unknown = word;
            break;
        }
        found.command = next;
        found.next = i + 1;
    }
    return found;
}

}  // namespace tarvelin
