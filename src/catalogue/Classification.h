// Classification: turns a freshly read ROM into a complete catalogue entry: the main database's name,
// comment and values, the cleaned title, the country and dump status read from the full name, the
// mapper check, and the user's custom record.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

struct Settings;
struct MapperTable;
struct MainDatabase;
struct CustomDatabase;

// Expects the entry as the scan leaves it: fileName, fullName (the cut file name), crc, and in
// defaults the cut file name as title (up to 32 characters), size and mapper.
void ClassifyEntry(RomEntry& entry, const Settings& settings, const MapperTable& mappers,
                   const MainDatabase& mainDatabase, const CustomDatabase& customDatabase);

// With cleanlist, the title ends before the first '[', '(' or ',' within its first 32 characters
// (and one blank before it goes too); either way at most 31 characters stay.
std::string CleanTitle(std::string_view title, bool cleanlist);

// "Unknown", or the country of the last marker in table order that the name contains.
std::string CountryFromName(std::string_view fullName);

// A name with "[b" is a bad dump, else one with "[o" an over dump, else one that a loaded main
// database lacks is unknown; an unsupported mapper makes any of them incompatible.
DumpStatus DumpStatusOf(std::string_view fullName, bool foundInMainDatabase, bool mainDatabaseLoaded, uint32_t mapper,
                        const MapperTable& mappers);

}  // namespace tarvelin
