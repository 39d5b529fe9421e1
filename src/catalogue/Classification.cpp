#include "catalogue/Classification.h"

#include <algorithm>
#include <array>

#include "catalogue/EmulatorFlags.h"
#include "catalogue/Regions.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"
#include "settings/Settings.h"

namespace tarvelin {

namespace {

// The GoodNES markers, each with the code of its region in kRegions, which spells the country; the
// last one in this order that a name holds gives its country.
struct CountryMarker {
    // Searched with its parentheses, so "(U)" does not match inside "(UE)".
    const char* marker;
    // Has to be a word that RegionOfWord knows, since CountryFromName uses the result without a
    // check.
    const char* region;
};

// The order decides: a name with both "(U)" and "(F)" gets the country of "F", wherever the two
// stand in it.
constexpr std::array<CountryMarker, 14> kCountryMarkers{{
    {"(U)", "U"},
    {"(J)", "J"},
    {"(E)", "E"},
    {"(JU)", "W"},
    {"(JUE)", "W"},
    {"(JE)", "W"},
    {"(UE)", "W"},
    {"(F)", "F"},
    {"(G)", "G"},
    {"(SW)", "SW"},
    {"(I)", "I"},
    {"(A)", "A"},
    {"(As)", "As"},
    {"(CF)", "CF"},
}};
// The part of a title that the GoodNES rule looks at: its first 32 characters.
constexpr std::size_t kRawTitleChars = 32;

// The articles that No-Intro names move behind a comma: "Legend of Zelda, The", "Abbaye des Morts, L'",
// "Chasse aux Pipayons, La". An elided article ("L'") goes in front without a blank.
constexpr std::string_view kMovedArticles[] = {", The", ", An",  ", A",   ", L'",  ", La",  ", Le", ", Les", ", El",
                                               ", Il",  ", Der", ", Die", ", Das", ", Den", ", De", ", Het"};

// One part of a No-Intro title with its article back in front: "Addams Family, The" gives "The
// Addams Family".
std::string ArticleInFront(std::string_view part) {
    for (std::string_view article : kMovedArticles) {
        if (part.size() <= article.size() || !part.ends_with(article)) continue;
        const std::string_view word = article.substr(2);
        const std::string_view rest = part.substr(0, part.size() - article.size());
        return std::string(word) + (word.ends_with('\'') ? "" : " ") + std::string(rest);
    }
    return std::string(part);
}

// The country of the first parenthesised group that names only regions, or nullptr.
const char* NoIntroCountry(std::string_view fullName) {
    // Groups such as "(Rev 1)" that are not made of region names are passed over. "(USA, Europe)"
    // names two regions and gives "World".
    for (std::size_t open = fullName.find('('); open != std::string_view::npos; open = fullName.find('(', open + 1)) {
        const std::size_t close = fullName.find(')', open);
        if (close == std::string_view::npos) return nullptr;
        if (const auto regions = RegionNamesOfGroup(fullName.substr(open + 1, close - open - 1)))
            return regions->size() == 1 ? regions->front()->country : "World";
    }
    return nullptr;
}

}  // namespace

std::string CleanTitle(std::string_view title, bool cleanlist) {
    // Cut before the search, so a marker further back is not seen.
    title = title.substr(0, std::min(title.size(), kRawTitleChars));
    if (cleanlist) {
        const auto marker = title.find_first_of("[(,");
        if (marker != std::string_view::npos) {
            std::size_t end = marker;
            // "Kestrix (U)" has its marker at 8 and the blank at 7, which leaves "Kestrix". The
            // marker is at most at index 31, so the result fits in 31 characters without
            // CutToTitle. A title that starts with a marker becomes empty.
            if (end > 0 && title[end - 1] == ' ') --end;
            return std::string(title.substr(0, end));
        }
    }
    return CutToTitle(title);
}

std::string NoIntroTitle(std::string_view name) {
    // npos is the largest value, so the minimum is the earlier of the two, or the whole name when
    // neither is there.
    name = name.substr(0, std::min(name.find(" ("), name.find(" [")));
    std::string title;
    constexpr std::string_view kParts = " - ";
    // Each part between " - " gets its own article back: "Kestrix, The - Part Two" becomes "The
    // Kestrix - Part Two".
    for (std::size_t start = 0;;) {
        const std::size_t end = name.find(kParts, start);
        title +=
            ArticleInFront(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        title += kParts;
        start = end + kParts.size();
    }
    // Cut last, because an article at the end of a long part would be lost if the name were
    // shortened first.
    return CutToTitle(title);
}

std::string CountryFromName(std::string_view fullName) {
    const char* country = nullptr;
    // No break at a match, so that a later row replaces an earlier one. The No-Intro groups are
    // tried only when no row matched.
    for (const auto& row : kCountryMarkers)
        if (fullName.find(row.marker) != std::string_view::npos) country = RegionOfWord(row.region)->country;
    if (!country) country = NoIntroCountry(fullName);
    return country ? country : "Unknown";
}

DumpStatus DumpStatusOf(std::string_view fullName, bool foundInMainDatabase, bool mainDatabaseLoaded, uint32_t mapper,
                        const MapperTable& mappers) {
    DumpStatus status = DumpStatus::Good;
    // Only the start of the marker is compared, so "[b1]" and "[b2]" count as well.
    if (fullName.find("[b") != std::string_view::npos) {
        status = DumpStatus::BadDump;
    } else if (fullName.find("[o") != std::string_view::npos) {
        status = DumpStatus::OverDump;
    } else if (!foundInMainDatabase && mainDatabaseLoaded) {
        status = DumpStatus::Unknown;
    }
    // Comes last to override the statuses above. An empty mapper table makes every ROM
    // incompatible.
    if (mappers.count() <= 0 || !mappers.Supports(mapper)) status = DumpStatus::Incompatible;
    return status;
}

ClassificationOptions ClassificationOptions::Of(const Settings& settings) {
    return {.lookUpNames = settings.lookupname != 0,
            .lookUpValues = settings.usevars != 0,
            .cleanNames = settings.cleanlist != 0};
}

void ClassifyEntry(RomEntry& entry, const ClassificationOptions& options, const MapperTable& mappers,
                   const MainDatabase& mainDatabase, const CustomDatabase& customDatabase, bool palHeader) {
    const MainDbRecord* known = FindMainRecord(mainDatabase, entry.crc);
    if (known) {
        entry.fullName = FirstChars(known->name, kNameMax);
        entry.comment = FirstChars(known->comment, kNameMax);
        // A record without a name has none to give: the title stays the file's.
        if (options.lookUpNames && !known->name.empty()) entry.defaults.title = known->name;
        if (options.lookUpValues) {
            entry.defaults.flags = static_cast<uint32_t>(known->flags);
            entry.defaults.follow = static_cast<uint32_t>(known->follow);
        }
    }
    entry.defaults.title = options.noIntroTitles ? NoIntroTitle(entry.defaults.title)
                                                 : CleanTitle(entry.defaults.title, options.cleanNames);
    entry.defaults.country = CountryFromName(entry.fullName);
    entry.defaults.status =
        DumpStatusOf(entry.fullName, known != nullptr, mainDatabase.loaded == 1, entry.defaults.mapper, mappers);
    if (options.autoPal && !known && (palHeader || IsPalCountry(entry.defaults.country)))
        entry.defaults.flags |= kFlagPalTiming;
    entry.committed = entry.defaults;
    if (const CustomDbRecord* custom = FindCustomRecord(customDatabase, entry.crc)) {
        entry.committed.title = CutToTitle(custom->name);
        entry.committed.flags = static_cast<uint32_t>(custom->flags);
        entry.committed.follow = static_cast<uint32_t>(custom->follow);
        entry.committed.excluded = static_cast<uint32_t>(custom->excluded);
    }
    entry.current = entry.committed;
}

}  // namespace tarvelin
