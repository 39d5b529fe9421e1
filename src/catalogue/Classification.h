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

// What the classification takes of the user's options.
struct ClassificationOptions {
    bool lookUpNames = false;    // lookupname: the main database's name is the title
    bool lookUpValues = false;   // usevars: its flags and follow value are the defaults
    bool cleanNames = false;     // cleanlist: CleanTitle cuts the markers off the title
    bool noIntroTitles = false;  // the title is cleaned by NoIntroTitle instead of CleanTitle
    // A ROM that the main database does not know gets the PAL flag in its defaults when its NES 2.0
    // header or its name's country says PAL; a custom record still overrides it.
    bool autoPal = false;

    // lookupname, usevars and cleanlist of the settings; the others off.
    static ClassificationOptions Of(const Settings& settings);
};

// Expects the entry as the scan leaves it: fileName, fullName (the cut file name), crc, and in
// defaults the cut file name as title (whole: the title rule cuts it), size and mapper. palHeader:
// the ROM's NES 2.0 header says PAL.
void ClassifyEntry(RomEntry& entry, const ClassificationOptions& options, const MapperTable& mappers,
                   const MainDatabase& mainDatabase, const CustomDatabase& customDatabase, bool palHeader = false);

// With cleanlist, the title ends before the first '[', '(' or ',' within its first 32 characters
// (and one blank before it goes too); either way at most 31 characters stay, cut before a UTF-8
// character rather than through it.
std::string CleanTitle(std::string_view title, bool cleanlist);

// The No-Intro way: the title ends before the first " (" or " ["; an article that the name moves
// behind a comma (", The", ", A" or ", An" before " - " or at the end) goes back in front of its part
// ("Addams Family, The - Pugsley's Scavenger Hunt (USA)" gives "The Addams Family - Pugsley's S");
// then at most 31 bytes stay, cut before a UTF-8 character rather than through it.
std::string NoIntroTitle(std::string_view name);

// The country of the last GoodNES marker in table order that the name contains; without one, that of
// the first parenthesised group whose comma-separated words are all No-Intro region names ("World"
// for a group of several, as for "(UE)"); else "Unknown".
std::string CountryFromName(std::string_view fullName);

// A name with "[b" is a bad dump, else one with "[o" an over dump, else one that a loaded main
// database lacks is unknown; an unsupported mapper makes any of them incompatible.
DumpStatus DumpStatusOf(std::string_view fullName, bool foundInMainDatabase, bool mainDatabaseLoaded, uint32_t mapper,
                        const MapperTable& mappers);

}  // namespace tarvelin
