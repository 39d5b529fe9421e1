#include "catalogue/GameVersions.h"

#include <algorithm>
#include <cctype>
#include <compare>
#include <map>
#include <optional>

#include "catalogue/Regions.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

// The regions of one word as a preference names them: "U", "USA", "Taiwan", or a run of U, J and E
// ("JUE"); nullopt for any other.
std::optional<std::vector<std::string>> RegionWord(std::string_view word) {
    if (const Region* region = RegionOfWord(word)) return std::vector<std::string>{std::string(RegionId(*region))};
    if (word.size() < 2 || word.size() > 3) return std::nullopt;
    std::vector<std::string> codes;
    for (char letter : word) {
        if (letter != 'U' && letter != 'J' && letter != 'E') return std::nullopt;
        const std::string code(1, letter);
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) return std::nullopt;
        codes.push_back(code);
    }
    return codes;
}

// The codes of a tag's text when every comma-separated word of it is a region.
std::optional<std::vector<std::string>> RegionTag(std::string_view tag) {
    std::vector<std::string> codes;
    for (std::size_t start = 0; start <= tag.size();) {
        const std::size_t comma = std::min(tag.find(',', start), tag.size());
        const auto word = RegionWord(TrimmedBlanks(tag.substr(start, comma - start)));
        if (!word) return std::nullopt;
        codes.insert(codes.end(), word->begin(), word->end());
        start = comma + 1;
    }
    return codes;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// How good a dump a name says it is, better first: verified "[!]", plain, alternate "[a1]", "(Alt)".
enum class Dump { Verified, Plain, Alternate };

// What the tags of a name say about which of its versions to keep.
struct Tags {
    std::vector<std::string> regions;
    std::vector<int> version;  // "(V1.1)": 1, 1; none: 1, 0
    int revision = 0;          // "(PRG1)", "(Rev 1)": 1; "(Rev A)": 1, "(Rev B)": 2; none: 0
    Dump dump = Dump::Plain;
    bool unclean = false;    // a hack, overdump, bad dump, pirate, trainer, fix, beta, prototype, sample, demo
    bool reRelease = false;  // a re-release or a collection's copy: "(Virtual Console)", "(Namcot Collection)"
};

// "V1.1", "v1.02", "V1.1a": the numbers; nullopt for any other text.
std::optional<std::vector<int>> VersionTag(std::string_view tag) {
    if (tag.size() < 2 || (tag[0] != 'V' && tag[0] != 'v')) return std::nullopt;
    std::string_view rest = tag.substr(1);
    if (!rest.empty() && rest.back() >= 'a' && rest.back() <= 'z') rest.remove_suffix(1);
    std::vector<int> numbers;
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t dot = std::min(rest.find('.', start), rest.size());
        const std::string_view part = rest.substr(start, dot - start);
        if (!AllDigits(part) || part.size() > 6) return std::nullopt;
        numbers.push_back(std::stoi(std::string(part)));
        start = dot + 1;
    }
    return numbers;
}

// "PRG1", "REV1", "Rev 1", "Rev A": the revision; nullopt for any other text.
std::optional<int> RevisionTag(std::string_view tag) {
    std::string_view rest;
    if (tag.starts_with("PRG")) {
        rest = tag.substr(3);
        return AllDigits(rest) && rest.size() <= 6 ? std::optional<int>(std::stoi(std::string(rest))) : std::nullopt;
    }
    if (tag.size() < 4 || !EqualsFolded(tag.substr(0, 3), "rev")) return std::nullopt;
    rest = TrimmedBlanks(tag.substr(3));
    if (AllDigits(rest) && rest.size() <= 6) return std::stoi(std::string(rest));
    if (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z') return rest[0] - 'A' + 1;
    return std::nullopt;
}

// The GoodNES dump tags that mark a ROM as not a clean dump: "[h1]", "[o1]", "[b1]", "[p1]", "[t1]",
// "[f1]"; and the No-Intro tags that do, with or without a number ("(Beta 2)").
constexpr std::string_view kUncleanDumpLetters = "hobptf";
constexpr std::string_view kUncleanReleases[] = {"Beta", "Proto", "Sample", "Demo", "Pirate", "Hack"};

// "Beta", "Beta 2", "Alt", "Alt 1": the word alone or followed by a blank and a number.
bool IsWordWithNumber(std::string_view tag, std::string_view word) {
    if (!tag.starts_with(word)) return false;
    const std::string_view rest = tag.substr(word.size());
    return rest.empty() || (rest.size() > 1 && rest[0] == ' ' && AllDigits(rest.substr(1)));
}

// A No-Intro language tag: "En", "En,Ja", "Zh-Hant,En".
bool IsLanguageTag(std::string_view tag) {
    for (std::size_t start = 0; start <= tag.size();) {
        const std::size_t comma = std::min(tag.find(',', start), tag.size());
        const std::string_view word = tag.substr(start, comma - start);
        const std::string_view language = word.substr(0, word.find('-'));
        if (language.size() != 2 || language[0] < 'A' || language[0] > 'Z' || language[1] < 'a' || language[1] > 'z')
            return false;
        start = comma + 1;
    }
    return true;
}

// Reads a bracketed GoodNES tag into tags; false for a translation ("[T+Eng]"), which stays in the key.
bool ReadDumpTag(std::string_view tag, Tags& tags) {
    if (tag.starts_with("T+") || tag.starts_with("T-")) return false;
    if (tag.starts_with('!')) tags.dump = Dump::Verified;
    if (tag.starts_with('a') && tags.dump == Dump::Plain) tags.dump = Dump::Alternate;
    if (!tag.empty() && kUncleanDumpLetters.find(tag[0]) != std::string_view::npos) tags.unclean = true;
    return true;
}

// The words of a group that marks a re-release or a collection's copy of a game: "(Virtual Console)",
// "(Switch Online)", "(Namcot Collection, Namco Museum Archives Vol 1)", "(Limited Run Games)".
constexpr std::string_view kReReleaseWords[] = {
    "Virtual Console", "Switch Online",   "Classic Mini",    "Switch",      "Evercade",
    "Retro-Bit",       "Collection",      "Museum",          "Anniversary", "Collector's Series",
    "Limited Run",     "Animal Crossing", "FamicomBox",      "e-Reader",    "Flashback",
    "Capcom Town",     "Arcade Garage",   "Mini Mix",        "Anthology",   "Classics",
    "Steam",           "Digital",         "Limited Edition", "Remastered"};

bool IsReReleaseTag(std::string_view tag) {
    return std::any_of(std::begin(kReReleaseWords), std::end(kReReleaseWords),
                       [&](std::string_view word) { return tag.find(word) != std::string_view::npos; });
}

// A multicart's title: "4-in-1", "Super Game 4-in-1", "Caltron - 6 in 1", "29~10MG-in-1".
bool IsMulticartTitle(std::string_view title) {
    for (std::string_view marker : {std::string_view("-in-1"), std::string_view(" in 1")}) {
        for (std::size_t at = title.find(marker); at != std::string_view::npos; at = title.find(marker, at + 1)) {
            const std::size_t end = at + marker.size();
            const bool before = at > 0 && std::isalnum(static_cast<unsigned char>(title[at - 1]));
            const bool after = end == title.size() || !std::isdigit(static_cast<unsigned char>(title[end]));
            if (before && after) return true;
        }
    }
    return false;
}

// A date: "1993", "1991-08-09", "2026-03-26".
bool IsDateTag(std::string_view tag) {
    return tag.size() >= 4 && AllDigits(tag.substr(0, 4)) &&
           std::all_of(tag.begin(), tag.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

bool HasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads a parenthesised group into tags. Every group is a version of the game (region, languages,
// version, development status, special tags, licence, re-release, publisher, board) save one: false for
// a multicart's serial or board ("4-in-1 (CK-001)", "Super Game 4-in-1 (Asia) (FK-8004)"), whose carts
// hold other games.
bool ReadGroupTag(std::string_view tag, bool multicart, Tags& tags) {
    if (auto regions = RegionTag(tag)) {
        tags.regions.insert(tags.regions.end(), regions->begin(), regions->end());
    } else if (auto version = VersionTag(tag)) {
        tags.version = *version;
    } else if (auto revision = RevisionTag(tag)) {
        tags.revision = *revision;
    } else if (IsWordWithNumber(tag, "Alt")) {
        if (tags.dump == Dump::Plain) tags.dump = Dump::Alternate;
    } else if (std::any_of(std::begin(kUncleanReleases), std::end(kUncleanReleases),
                           [&](std::string_view word) { return IsWordWithNumber(tag, word); })) {
        tags.unclean = true;
    } else if (!IsLanguageTag(tag)) {
        if (multicart && HasDigit(tag) && !IsDateTag(tag)) return false;
        tags.reRelease = tags.reRelease || IsReReleaseTag(tag);
    }
    return true;
}

// Splits a full name into its game key and its tags.
std::string ReadName(std::string_view name, Tags& tags) {
    const bool multicart = IsMulticartTitle(name.substr(0, std::min(name.find('('), name.find('['))));
    std::string kept;
    for (std::size_t i = 0; i < name.size();) {
        const char open = name[i];
        const std::size_t close = open == '(' ? name.find(')', i) : open == '[' ? name.find(']', i) : std::string::npos;
        if (close == std::string::npos) {
            kept += name[i++];
            continue;
        }
        const std::string_view tag = name.substr(i + 1, close - i - 1);
        const bool drop = open == '[' ? ReadDumpTag(tag, tags) : ReadGroupTag(tag, multicart, tags);
        if (!drop) kept.append(name.substr(i, close - i + 1));
        kept += ' ';  // a tag between words still parts them
        i = close + 1;
    }
    std::string key;
    for (char c : kept) {
        if (c == ' ' && (key.empty() || key.back() == ' ')) continue;
        key += c;
    }
    if (!key.empty() && key.back() == ' ') key.pop_back();
    return FoldAscii(key);
}

// Which of a game's versions users keep: clean dumps first, a mapper that is not supported last; then
// the preferred region, the better dump, the latest version and revision, and the original release
// before a re-release.
enum class DumpClass { Clean, Unclean, Unsupported };

struct Standing {
    DumpClass dumpClass;
    std::size_t region;  // the place of its best region in the preference; past the end without one
    Dump dump;
    std::vector<int> version;
    int revision;
    bool reRelease;

    // The better one is the smaller; the newest version and revision win.
    bool operator<(const Standing& other) const {
        if (dumpClass != other.dumpClass) return dumpClass < other.dumpClass;
        if (region != other.region) return region < other.region;
        if (dump != other.dump) return dump < other.dump;
        if (version != other.version) return version > other.version;
        if (revision != other.revision) return revision > other.revision;
        return reRelease < other.reRelease;
    }
};

Standing StandingOf(const RomEntry& entry, const Tags& tags, const std::vector<std::string>& preference) {
    std::size_t region = preference.size();
    for (const std::string& code : tags.regions) {
        // A world release is every region's.
        if (code == "W") region = 0;
        const auto at = std::find(preference.begin(), preference.end(), code);
        region = std::min(region, static_cast<std::size_t>(at - preference.begin()));
    }
    const DumpStatus status = entry.current.status;
    const DumpClass dumpClass = status == DumpStatus::Incompatible ? DumpClass::Unsupported
                                : tags.unclean || status == DumpStatus::BadDump || status == DumpStatus::OverDump
                                    ? DumpClass::Unclean
                                    : DumpClass::Clean;
    return {dumpClass,     region,        tags.dump, tags.version.empty() ? std::vector<int>{1, 0} : tags.version,
            tags.revision, tags.reRelease};
}

}  // namespace

std::string GameKeyOf(std::string_view fullName) {
    Tags tags;
    return ReadName(fullName, tags);
}

RegionPreference ParseRegionPreference(std::string_view text) {
    RegionPreference preference;
    std::vector<std::string>& codes = preference.codes;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view word = TrimmedBlanks(text.substr(start, comma - start));
        start = comma + 1;
        if (word.empty()) continue;
        const Region* found = nullptr;
        for (const Region& region : kRegions)
            if ((*region.code && EqualsFolded(word, region.code)) || EqualsFolded(word, region.name)) found = &region;
        if (!found) return {{}, RegionPreferenceFault::NotARegion, std::string(word)};
        codes.emplace_back(RegionId(*found));
    }
    if (codes.empty()) preference.fault = RegionPreferenceFault::NoRegion;
    return preference;
}

VersionPlan PlanOneVersionEach(const RomCatalogue& catalogue, const std::vector<std::string>& regions) {
    struct Candidate {
        int index;
        Standing standing;
    };
    // A game's versions in menu order, by the game's key.
    std::map<std::string, std::vector<Candidate>> games;
    std::map<uint32_t, int> firstOfCrc;
    VersionPlan plan;
    for (int i = 0; i < catalogue.count(); ++i) {
        const RomEntry& entry = catalogue.entries[i];
        if (entry.current.excluded) continue;
        if (const auto [first, added] = firstOfCrc.emplace(entry.crc, i); !added) {
            plan.copies.push_back({i, first->second});
            continue;
        }
        Tags tags;
        std::string key = ReadName(entry.fullName, tags);
        games[std::move(key)].push_back({i, StandingOf(entry, tags, regions)});
    }
    for (auto& [key, versions] : games) {
        if (versions.size() < 2) continue;
        // Stable: of equals, the first in menu order stays.
        const auto best =
            std::min_element(versions.begin(), versions.end(),
                             [](const Candidate& a, const Candidate& b) { return a.standing < b.standing; });
        for (const Candidate& version : versions)
            if (version.index != best->index) plan.excluded.push_back({version.index, best->index});
    }
    std::sort(plan.excluded.begin(), plan.excluded.end(),
              [](const OtherVersion& a, const OtherVersion& b) { return a.index < b.index; });
    return plan;
}

}  // namespace tarvelin
