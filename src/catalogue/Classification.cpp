#include "catalogue/Classification.h"

#include <algorithm>
#include <array>

#include "common/Texts.h"
#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"
#include "settings/Settings.h"

namespace tarvelin {

namespace {

struct CountryMarker {
    const char* marker;
    const char* country;
};

constexpr std::array<CountryMarker, 14> kCountryMarkers{{
    {"(U)", "USA"},
    {"(J)", "Japan"},
    {"(E)", "Europe"},
    {"(JU)", "World"},
    {"(JUE)", "World"},
    {"(JE)", "World"},
    {"(UE)", "World"},
    {"(F)", "France"},
    {"(G)", "German"},
    {"(SW)", "Sweden"},
    {"(I)", "Italy"},
    {"(A)", "Australia"},
    {"(As)", "Asia"},
    {"(CF)", "Canada"},
}};

// The title as the scan hands it over: the cut name, up to 32 characters.
constexpr std::size_t kRawTitleChars = 32;

}  // namespace

std::string CleanTitle(std::string_view title, bool cleanlist) {
    title = title.substr(0, std::min(title.size(), kRawTitleChars));
    if (cleanlist) {
        const auto marker = title.find_first_of("[(,");
        if (marker != std::string_view::npos) {
            std::size_t end = marker;
            if (end > 0 && title[end - 1] == ' ') --end;
            return std::string(title.substr(0, end));
        }
    }
    return FirstChars(title, kTitleMax);
}

std::string CountryFromName(std::string_view fullName) {
    std::string country = "Unknown";
    for (const auto& row : kCountryMarkers)
        if (fullName.find(row.marker) != std::string_view::npos) country = row.country;
    return country;
}

DumpStatus DumpStatusOf(std::string_view fullName, bool foundInMainDatabase, bool mainDatabaseLoaded, uint32_t mapper,
                        const MapperTable& mappers) {
    DumpStatus status = DumpStatus::Good;
    if (fullName.find("[b") != std::string_view::npos) {
        status = DumpStatus::BadDump;
    } else if (fullName.find("[o") != std::string_view::npos) {
        status = DumpStatus::OverDump;
    } else if (!foundInMainDatabase && mainDatabaseLoaded) {
        status = DumpStatus::Unknown;
    }
    if (mappers.count() <= 0 || !mappers.Supports(mapper)) status = DumpStatus::Incompatible;
    return status;
}

void ClassifyEntry(RomEntry& entry, const Settings& settings, const MapperTable& mappers,
                   const MainDatabase& mainDatabase, const CustomDatabase& customDatabase) {
    const MainDbRecord* known = FindMainRecord(mainDatabase, entry.crc);
    if (known) {
        entry.fullName = FirstChars(known->name, kNameMax);
        entry.comment = FirstChars(known->comment, kNameMax);
        if (settings.lookupname) entry.defaults.title = FirstChars(known->name, kRawTitleChars);
        if (settings.usevars) {
            entry.defaults.flags = static_cast<uint32_t>(known->flags);
            entry.defaults.follow = static_cast<uint32_t>(known->follow);
        }
    }
    entry.defaults.title = CleanTitle(entry.defaults.title, settings.cleanlist != 0);
    entry.defaults.country = CountryFromName(entry.fullName);
    entry.defaults.status =
        DumpStatusOf(entry.fullName, known != nullptr, mainDatabase.loaded == 1, entry.defaults.mapper, mappers);
    entry.committed = entry.defaults;
    if (const CustomDbRecord* custom = FindCustomRecord(customDatabase, entry.crc)) {
        entry.committed.title = FirstChars(custom->name, kTitleMax);
        entry.committed.flags = static_cast<uint32_t>(custom->flags);
        entry.committed.follow = static_cast<uint32_t>(custom->follow);
        entry.committed.excluded = static_cast<uint32_t>(custom->excluded);
    }
    entry.current = entry.committed;
}

}  // namespace tarvelin
