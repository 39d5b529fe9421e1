// Classification: country markers, dump status, title cleaning, and the whole entry with both
// databases and the three options.
#include "catalogue/Classification.h"

#include <gtest/gtest.h>

#include "catalogue/RomIdentity.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"
#include "settings/Settings.h"

namespace tarvelin {
namespace {

// Checks how a ROM's name, CRC and mapper, together with a main and a custom database, become a
// country, a dump status, a title and a complete menu entry. The first tests call the single steps
// on plain strings; the later ones run ClassifyEntry on entries that Scanned builds. There a main
// record found by CRC replaces the full name, from which country and markers are then read, and
// the options decide whether it also supplies title and flags. The result stands in defaults and
// is carried to committed and current, where a custom record overrides it. Databases are filled
// from parsed lines and reindexed before use.
TEST(Classification, CountryOfTheLastMarkerInTableOrder) {
    struct Case {
        const char* fullName;
        const char* country;
    };
    // The order of the markers in the name doesn't count: "(U) (E)" and "(E) (U)" both give
    // Europe, and "(J) (U)" gives Japan although (U) stands last. Matching is case-sensitive, so
    // "(u)" is no marker, but a marker needs no blank before it, as "Game(U)x" shows.
    const Case cases[] = {
        {"Game (U)", "USA"},        {"Game (J)", "Japan"},      {"Game (E)", "Europe"},
        {"Game (U) (E)", "Europe"}, {"Game (E) (U)", "Europe"}, {"Game (J) (U)", "Japan"},
        {"Game (JU)", "World"},     {"Game (JUE)", "World"},    {"Game (JE)", "World"},
        {"Game (UE)", "World"},     {"Game (F)", "France"},     {"Game (G)", "German"},
        {"Game (SW)", "Sweden"},    {"Game (I)", "Italy"},      {"Game (A)", "Australia"},
        {"Game (As)", "Asia"},      {"Game (As) (A)", "Asia"},  {"Game (CF) (U)", "Canada"},
        {"Game (u)", "Unknown"},    {"Game", "Unknown"},        {"", "Unknown"},
        {"Game(U)x", "USA"},
    };
    for (const auto& c : cases) EXPECT_EQ(CountryFromName(c.fullName), c.country) << c.fullName;
}

TEST(Classification, CountryOfTheFirstGroupOfNoIntroRegions) {
    struct Case {
        const char* fullName;
        const char* country;
    };
    // World comes about in two ways: as the region's own name and as the answer for a group with
    // more than one region. A group counts only when it is closed and all its words are regions,
    // so "(USA, Beta)" gives Unknown rather than USA.
    const Case cases[] = {
        {"Super Mario Bros. (World)", "World"},
        {"Metroid (USA)", "USA"},
        {"Akumajou Densetsu (Japan)", "Japan"},
        {"Castlevania (Europe) (Rev 1)", "Europe"},
        {"Sky Kid (Germany)", "German"},  // as "(G)" spells it
        {"Gun.Smoke (Spain)", "Spain"},
        {"Jurassic Boy (Korea) (Unl)", "Korea"},
        {"Sangokushi (Taiwan) (Unl)", "Taiwan"},
        {"Somari (Hong Kong) (Unl)", "Hong Kong"},
        {"Super Mario Bros. (USA, Europe)", "World"},  // several, as "(UE)" is
        {"Game (Japan, USA) (En)", "World"},
        // The first group of regions decides; groups of other words are passed over.
        {"Game (Proto) (USA) (Europe)", "USA"},
        {"Game (Beta) (Japan)", "Japan"},
        // Every word must be a region name, spelled as No-Intro spells it.
        {"Game (USA, Beta)", "Unknown"},
        {"Game (usa)", "Unknown"},
        {"Game (Americas)", "Unknown"},
        {"Game (USA", "Unknown"},
        {"Game ()", "Unknown"},
        // A GoodNES marker wins over them.
        {"Game (USA) (J)", "Japan"},
        {"Game (World) (U)", "USA"},
    };
    for (const auto& c : cases) EXPECT_EQ(CountryFromName(c.fullName), c.country) << c.fullName;
}

// The rows fix a precedence: an unsupported mapper first, then a bad dump, then an over dump, and
// last a ROM missing from a loaded database. If no database is loaded, a missing ROM gets no
// status, because nothing could have known it.
TEST(Classification, DumpStatus) {
    MapperTable supported;
    supported.values = {0, 4};
    // An empty table supports no mapper at all, not every mapper, so even mapper 0 comes out as
    // Incompatible.
    const MapperTable none;
    struct Case {
        const char* name;
        const char* fullName;
        bool found, loaded;
        uint32_t mapper;
        // Points at one of the two tables above, which live until the test ends.
        const MapperTable* mappers;
        const char* status;
    };
    const Case cases[] = {
        {"bad dump wins over over dump", "Game [o1] [b1]", true, true, 0, &supported, "Bad Dump"},
        {"over dump", "Game [o1]", true, true, 0, &supported, "Over Dump"},
        {"verified good", "Game [!]", true, true, 4, &supported, ""},
        {"markers are case-sensitive", "Game [B1] [O1]", true, true, 0, &supported, ""},
        {"not in a loaded database", "Game", false, true, 0, &supported, "Unknown"},
        {"bad dump not in the database", "Game [b1]", false, true, 0, &supported, "Bad Dump"},
        {"no database loaded", "Game", false, false, 0, &supported, ""},
        {"unsupported mapper wins", "Game [b1]", true, true, 1, &supported, "Incompatible"},
        {"unsupported and unknown", "Game", false, true, 270, &supported, "Incompatible"},
        {"empty mapper table", "Game", true, true, 0, &none, "Incompatible"},
    };
    // The expected text is wrapped in std::string so that the characters are compared; two char
    // pointers would be compared by address.
    for (const auto& c : cases)
        EXPECT_EQ(DumpStatusText(DumpStatusOf(c.fullName, c.found, c.loaded, c.mapper, *c.mappers)),
                  std::string(c.status))
            << c.name;
}

TEST(Classification, CleanTitle) {
    // The lengths sit around the limit of 31 kept characters. A marker at index 31 is still seen,
    // so x30 plus " (" loses its blank and gives 30 characters. After x32 the marker is at index
    // 32, goes unseen, and the title is simply cut to 31.
    const std::string x30(30, 'x'), x31(31, 'x'), x32(32, 'x');
    struct Case {
        const char* name;
        std::string title;
        bool cleanlist;
        std::string cleaned;
    };
    // With cleaning on, a title ends at the first comma, '(' or '[', and one blank before it goes
    // too. With cleaning off only the cut remains, which can leave half a marker, as in "(U".
    const Case cases[] = {
        {"comma ends it", "Legend, The (U) [!]", true, "Legend"},
        {"one blank goes", "Game (U)", true, "Game"},
        {"only one of two blanks goes", "Game  (U)", true, "Game "},
        {"bracket first", "Game [a1] (U)", true, "Game"},
        {"starts with a bracket", "[a1] Game", true, ""},
        {"blank then marker at the start", " (U)", true, ""},
        {"marker at position 31 after a blank", x30 + " (", true, x30},
        {"marker at position 31", x31 + "(", true, x31},
        {"marker beyond 32 characters is not seen", x32 + "(U)", true, x31},
        {"no marker: 31 characters", std::string(40, 'y'), true, std::string(31, 'y')},
        {"off keeps markers", "Legend, The (U) [!]", false, "Legend, The (U) [!]"},
        {"off cuts to 31", "A Very Long Game Name Indeed (U) [!]", false, "A Very Long Game Name Indeed (U"},
        {"empty", "", true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanTitle(c.title, c.cleanlist), c.cleaned) << c.name;
}

TEST(Classification, NoIntroTitle) {
    // Unlike in the other tables, name is the input here and title the expected result.
    struct Case {
        const char* name;
        const char* title;
    };
    // The groups go first, then each part between " - " gets its article back in front, and the
    // cut to 31 comes last. "Addams Family, The" shrinks from 18 to 17 characters when the comma
    // goes, so cutting first would lose a character at the end. The cut doesn't trim: "An American
    // Tail - Fievel Goes " keeps its final blank. L' is joined without a blank, and ", The" stays
    // because nothing stands before the comma.
    const Case cases[] = {
        {"Addams Family, The - Pugsley's Scavenger Hunt (USA)", "The Addams Family - Pugsley's S"},
        {"Legend of Zelda, The (USA) (Rev 1)", "The Legend of Zelda"},
        {"Boy and His Blob, A - Trouble on Blobolonia (USA)", "A Boy and His Blob - Trouble on"},
        {"American Tail, An - Fievel Goes West (USA)", "An American Tail - Fievel Goes "},
        // The articles of other languages, as No-Intro moves them.
        {"Abbaye des Morts, L' (World) (En,Ja,Fr,Es,Pt) (Aftermarket) (Unl)", "L'Abbaye des Morts"},
        {"Empereur, L' (Japan)", "L'Empereur"},
        {"Alfombra Magica, La (Spain) (En) (Unl)", "La Alfombra Magica"},
        {"Manoir des Zombies, Le (World) (Fr) (Aftermarket) (Unl)", "Le Manoir des Zombies"},
        {"Chevaliers du Zodiaque, Les - La Legende d'Or (France)", "Les Chevaliers du Zodiaque - La"},
        {"Bloque Magico, El (Spain) (En) (Unl)", "El Bloque Magico"},
        {"Gioco, Il (Italy)", "Il Gioco"},
        {"Schatz, Der (Germany)", "Der Schatz"},
        {"Hexe, Die (Germany)", "Die Hexe"},
        {"Boot, Das (Germany)", "Das Boot"},
        {"Draak, De (Netherlands)", "De Draak"},
        {"Huis, Het (Netherlands)", "Het Huis"},
        {"Hund, Den (Sweden)", "Den Hund"},
        // Only a whole word after the comma: "Dele" is no article.
        {"Game, Dele (Spain)", "Game, Dele"},
        // Each part takes its own article back.
        {"Flintstones, The - Rescue of Dino & Hoppy, The (USA)", "The Flintstones - The Rescue of"},
        // The commas of titles stay: only these articles, before " - " or at the end, move.
        {"Ghosts'n Goblins, Part 2 (Japan)", "Ghosts'n Goblins, Part 2"},
        {"Sword, Theater (USA)", "Sword, Theater"},
        {"Mr. Gimmick (Japan) [b1]", "Mr. Gimmick"},
        {"Game [!]", "Game"},
        {"Game(USA)", "Game(USA)"},  // no blank: no group of No-Intro's
        {"Final Fantasy I, II (Japan)", "Final Fantasy I, II"},
        {", The", ", The"},
        {"", ""},
        // The end is found in the whole name, however far in.
        {"Ganbare Goemon Gaiden 2 - Tenka no Zaihou (Japan)", "Ganbare Goemon Gaiden 2 - Tenka"},
    };
    for (const auto& c : cases) EXPECT_EQ(NoIntroTitle(c.name), c.title) << c.name;
}

TEST(Classification, TitlesAreNeverCutInsideACharacter) {
    // Eleven katakana of three bytes each: the 31st byte is the first of the eleventh.
    const std::string mario =
        "\xE3\x82\xB9\xE3\x83\xBC\xE3\x83\x91\xE3\x83\xBC\xE3\x83\x9E\xE3\x83\xAA\xE3\x82\xAA"
        "\xE3\x83\x96\xE3\x83\xA9\xE3\x82\xB6\xE3\x83\xBC\xE3\x82\xBA";
    // Ten characters fill 30 bytes; the next would need bytes 31 to 33, so it is dropped whole and
    // the title stays one byte short of the limit.
    const std::string tenKatakana = mario.substr(0, 30);
    struct Case {
        const char* name;
        std::string title, cleaned;
    };
    // The limit counts bytes. After 30 x's only the first byte of the two-byte character would
    // fit, so both go; after 29 x's it ends exactly at 31 and stays. Stray continuation bytes
    // belong to no character, so the cut at 31 leaves three of them.
    const Case cases[] = {
        {"three-byte characters", mario, tenKatakana},
        {"a two-byte character across the end", std::string(30, 'x') + "\xC3\xA9", std::string(30, 'x')},
        {"a character that ends at the end", std::string(29, 'x') + "\xC3\xA9y", std::string(29, 'x') + "\xC3\xA9"},
        {"bytes that are not UTF-8 are cut as they are", std::string(28, 'x') + "\x80\x80\x80\x80\x80",
         std::string(28, 'x') + "\x80\x80\x80"},
    };
    // These titles hold no marker, so cleaning on or off must give the same cut. The third call
    // adds a group that has to be gone before the length is measured.
    for (const Case& c : cases) {
        EXPECT_EQ(CleanTitle(c.title, true), c.cleaned) << c.name;
        EXPECT_EQ(CleanTitle(c.title, false), c.cleaned) << c.name;
        EXPECT_EQ(NoIntroTitle(c.title + " (Japan)"), c.cleaned) << c.name;
    }
}

// The entry as the scan hands it over: the cut file name as full name and as title.
RomEntry Scanned(const std::string& fileName, uint32_t crc, uint32_t mapper) {
    RomEntry entry;
    entry.fileName = fileName;
    // The inner cut takes ".nes" first, so "Other.nes.zip" is already "Other" when ".zip" is
    // looked for, while "Other (J) [o1].zip" loses its ending only in the outer cut.
    entry.fullName = CutAtFirst(CutAtFirst(fileName, ".nes"), ".zip");
    entry.crc = crc;
    entry.defaults.title = entry.fullName;
    // A size no database supplies; the tests check that it comes through classification unchanged
    // in all three copies.
    entry.defaults.size = 40976;
    entry.defaults.mapper = mapper;
    return entry;
}

TEST(Classification, WholeEntry) {
    MainDatabase loaded;
    loaded.loaded = 1;
    // Each line aims at one rule. The comment starts after its '(' but keeps the closing one, so
    // "7 (a comment)" gives "a comment)". The CRC written 0000000D isn't found for 0xd, the
    // 300-character texts are kept to 255, and the last two records have an empty name and a name
    // made of markers alone.
    for (const std::string& line :
         std::vector<std::string>{"0000000a|Legend, The (U) [!]|33|7 (a comment)", "0000000D|Caps Game (E)|1|1",
                                  "0000000e|" + std::string(300, 'n') + "|0|0 (" + std::string(300, 'c'),
                                  "0000000f||5|2", "00000010|(U) [!]|0|0"})
        loaded.records.push_back(ParseMainRecordLine(line));
    // The records were pushed straight into the vector, so the index is rebuilt after the last of
    // them and before the first look-up.
    loaded.Reindex();
    const MainDatabase missing;  // the file did not open
    CustomDatabase custom;
    // Used by the last case alone. Its title, flags and excluded value all differ from what the
    // scan gives, so any of them leaking into defaults would be noticed.
    custom.records.push_back(ParseCustomRecordLine("0000000c|My (Own) Title [x]|4|9|1"));
    custom.Reindex();
    MapperTable mappers;
    mappers.values = {0, 4};

    // These are the values expected in defaults, before any custom record; the status is given as
    // its display text.
    struct Expected {
        std::string fullName, comment, title;
        uint32_t flags, follow;
        std::string country, status;
    };
    struct Case {
        const char* name;
        int lookupname, usevars, cleanlist;
        const MainDatabase* main;
        bool withCustom;
        RomEntry entry;
        Expected defaults;
    };
    // In the first rows the file says (J) but the record says (U), and the country is USA: it is
    // read from the full name, which the record replaces whatever the options are. Turning
    // lookupname off keeps only the title from the file, "legend". Turning usevars off leaves
    // flags and follow at 0 instead of 33 and 7.
    const Case cases[] = {
        {"found, every option on",
         1,
         1,
         1,
         &loaded,
         false,
         Scanned("legend (J).nes", 0xa, 0),
         {"Legend, The (U) [!]", "a comment)", "Legend", 33, 7, "USA", ""}},
        {"found, lookupname off",
         0,
         1,
         1,
         &loaded,
         false,
         Scanned("legend (J).nes", 0xa, 0),
         {"Legend, The (U) [!]", "a comment)", "legend", 33, 7, "USA", ""}},
        {"found, usevars off",
         1,
         0,
         1,
         &loaded,
         false,
         Scanned("legend (J).nes", 0xa, 0),
         {"Legend, The (U) [!]", "a comment)", "Legend", 0, 0, "USA", ""}},
        {"found, cleanlist off",
         1,
         1,
         0,
         &loaded,
         false,
         Scanned("legend (J).nes", 0xa, 0),
         {"Legend, The (U) [!]", "a comment)", "Legend, The (U) [!]", 33, 7, "USA", ""}},
        {"found, unsupported mapper",
         1,
         1,
         1,
         &loaded,
         false,
         Scanned("legend.nes", 0xa, 2),
         {"Legend, The (U) [!]", "a comment)", "Legend", 33, 7, "USA", "Incompatible"}},
        {"not found in a loaded database",
         1,
         1,
         1,
         &loaded,
         false,
         Scanned("Other (J) [o1].zip", 0xb, 4),
         {"Other (J) [o1]", "", "Other", 0, 0, "Japan", "Over Dump"}},
        {"not found, no marker",
         1,
         1,
         1,
         &loaded,
         false,
         Scanned("Other.nes.zip", 0xb, 4),
         {"Other", "", "Other", 0, 0, "Unknown", "Unknown"}},
        {"capital CRC text never matches",
         1,
         1,
         1,
         &loaded,
         false,
         Scanned("caps.nes", 0xd, 0),
         {"caps", "", "caps", 0, 0, "Unknown", "Unknown"}},
        {"no main database",
         1,
         1,
         1,
         &missing,
         false,
         Scanned("legend (U).nes", 0xa, 0),
         {"legend (U)", "", "legend", 0, 0, "USA", ""}},
        {"long database texts keep their first characters",
         1,
         1,
         1,
         &loaded,
         false,
         Scanned("n.nes", 0xe, 0),
         {std::string(255, 'n'), std::string(255, 'c'), std::string(31, 'n'), 0, 0, "Unknown", ""}},
        {"long file name, cleanlist off",
         1,
         1,
         0,
         &loaded,
         false,
         Scanned("A Very Long Game Name Indeed (U) [!].nes", 0xb, 0),
         {"A Very Long Game Name Indeed (U) [!]", "", "A Very Long Game Name Indeed (U", 0, 0, "USA", "Unknown"}},
        // A record without a name gives no title: the file's stays. One that cleaning leaves empty is
        // a title still, as a file name's would be.
        {"found, an empty name",
         1,
         1,
         1,
         &loaded,
         false,
         Scanned("Quiet (E).nes", 0xf, 0),
         {"", "", "Quiet", 5, 2, "Unknown", ""}},
        {"found, a name that cleaning empties",
         1,
         1,
         1,
         &loaded,
         false,
         Scanned("Named (E).nes", 0x10, 0),
         {"(U) [!]", "", "", 0, 0, "USA", ""}},
        {"custom record present, defaults as scanned",
         0,
         0,
         1,
         &loaded,
         true,
         Scanned("mine (U).nes", 0xc, 0),
         {"mine (U)", "", "mine", 0, 0, "USA", "Unknown"}},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.lookupname = c.lookupname;
        settings.usevars = c.usevars;
        settings.cleanlist = c.cleanlist;
        // The case is const and its file name is compared afterwards, so a copy is classified.
        RomEntry entry = c.entry;
        ClassifyEntry(entry, ClassificationOptions::Of(settings), mappers, *c.main,
                      c.withCustom ? custom : CustomDatabase{});
        EXPECT_EQ(entry.fullName, c.defaults.fullName) << c.name;
        EXPECT_EQ(entry.comment, c.defaults.comment) << c.name;
        EXPECT_EQ(entry.defaults.title, c.defaults.title) << c.name;
        EXPECT_EQ(entry.defaults.flags, c.defaults.flags) << c.name;
        EXPECT_EQ(entry.defaults.follow, c.defaults.follow) << c.name;
        EXPECT_EQ(entry.defaults.country, c.defaults.country) << c.name;
        EXPECT_EQ(DumpStatusText(entry.defaults.status), c.defaults.status) << c.name;
        // The custom record in the last case sets excluded to 1, yet defaults must still show 0.
        EXPECT_EQ(entry.defaults.excluded, 0u) << c.name;
        EXPECT_EQ(entry.defaults.size, 40976u) << c.name;
        EXPECT_EQ(entry.fileName, c.entry.fileName) << c.name;
        // With a custom record committed holds its title and flags and so differs from defaults;
        // equality is expected only without one.
        if (!c.withCustom) {
            EXPECT_TRUE(MenuSettingsEqual(entry.committed, entry.defaults)) << c.name;
        }
        EXPECT_TRUE(MenuSettingsEqual(entry.current, entry.committed)) << c.name;
        // MenuSettingsEqual passes over these four fields, so a copy that lost its country or
        // status would go unnoticed without the separate checks. They hold in the custom case too,
        // since such a record changes none of them.
        for (const RomMenuInfo* copy : {&entry.committed, &entry.current}) {
            EXPECT_EQ(copy->size, entry.defaults.size) << c.name;
            EXPECT_EQ(copy->country, entry.defaults.country) << c.name;
            EXPECT_EQ(copy->mapper, entry.defaults.mapper) << c.name;
            EXPECT_EQ(copy->status, entry.defaults.status) << c.name;
        }
    }
}

TEST(Classification, NoIntroTitlesFromTheFileOrTheDatabaseName) {
    MainDatabase main;
    main.loaded = 1;
    main.records.push_back(ParseMainRecordLine("0000000a|Adventures of Lolo, The - Special Edition (USA) (Rev 1)|0|0"));
    main.Reindex();
    MapperTable mappers;
    mappers.values = {0};
    struct Case {
        const char* name;
        int lookupname, cleanlist;
        uint32_t crc;
        const char* fileName;
        const char* title;
    };
    // The first two rows differ only in cleanlist and expect the same title, so the No-Intro form
    // takes the place of ordinary cleaning. In the last row look-up is on but 0xb has no record,
    // so the title falls back to the file name, cut to 31 characters.
    const Case cases[] = {
        {"the database's name", 1, 1, 0xa, "lolo.nes", "The Adventures of Lolo - Specia"},
        {"whatever Clean Rom Names says", 1, 0, 0xa, "lolo.nes", "The Adventures of Lolo - Specia"},
        {"the file's name without look-up", 0, 1, 0xa, "Legend of Zelda, The (USA).nes", "The Legend of Zelda"},
        {"the file's name when not found", 1, 1, 0xb, "Ninja Gaiden II - The Dark Sword of Chaos (USA).zip",
         "Ninja Gaiden II - The Dark Swor"},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.lookupname = c.lookupname;
        settings.cleanlist = c.cleanlist;
        RomEntry entry = Scanned(c.fileName, c.crc, 0);
        ClassificationOptions options = ClassificationOptions::Of(settings);
        // Set after Of has filled the options, so that this value stands whatever the settings
        // gave.
        options.noIntroTitles = true;
        ClassifyEntry(entry, options, mappers, main, CustomDatabase{});
        EXPECT_EQ(entry.current.title, c.title) << c.name;
        EXPECT_EQ(entry.defaults.title, c.title) << c.name;
        EXPECT_EQ(entry.defaults.country, "USA") << c.name;
    }
}

TEST(Classification, CustomRecordAlwaysOverrides) {
    MainDatabase main;
    main.loaded = 1;
    main.records.push_back(ParseMainRecordLine("0000000a|Legend, The (U) [!]|33|7"));
    main.Reindex();
    CustomDatabase custom;
    custom.records.push_back(ParseCustomRecordLine("0000000c|My (Own) Title [x]|4|9|1"));
    // The same CRC as the main record, to set the two against each other: flags and follow must be
    // 2 and 3, not 33 and 7. The name is one character over the limit and comes out as 31 z's.
    custom.records.push_back(ParseCustomRecordLine("0000000a|" + std::string(32, 'z') + "|2|3|0"));
    custom.Reindex();
    MapperTable mappers;
    mappers.values = {0};
    struct Case {
        const char* name;
        int options;  // lookupname, usevars and cleanlist all on or all off
        uint32_t crc;
        std::string title;
        uint32_t flags, follow, excluded;
    };
    // The first two rows expect the same result with all options off and all on: a custom title
    // keeps its brackets even with cleaning on, and its flags apply even with usevars off.
    const Case cases[] = {
        {"name kept uncleaned, options off", 0, 0xc, "My (Own) Title [x]", 4, 9, 1},
        {"name kept uncleaned, options on", 1, 0xc, "My (Own) Title [x]", 4, 9, 1},
        {"over the database's values", 1, 0xa, std::string(31, 'z'), 2, 3, 0},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.lookupname = settings.usevars = settings.cleanlist = c.options;
        RomEntry entry = Scanned("file (U).nes", c.crc, 0);
        ClassifyEntry(entry, ClassificationOptions::Of(settings), mappers, main, custom);
        for (const RomMenuInfo* copy : {&entry.committed, &entry.current}) {
            EXPECT_EQ(copy->title, c.title) << c.name;
            EXPECT_EQ(copy->flags, c.flags) << c.name;
            EXPECT_EQ(copy->follow, c.follow) << c.name;
            EXPECT_EQ(copy->excluded, c.excluded) << c.name;
        }
        // The override must not reach defaults, which keep the value and title that stood before
        // the custom record.
        EXPECT_EQ(entry.defaults.excluded, 0u) << c.name;
        EXPECT_NE(entry.defaults.title, c.title) << c.name;
    }
}

TEST(Classification, AutoPalSetsThePalFlagOfRomsTheDatabaseDoesNotKnow) {
    MainDatabase main;
    main.loaded = 1;
    main.records.push_back(ParseMainRecordLine("0000000a|Known (E)|1|0"));
    main.Reindex();
    CustomDatabase custom;
    custom.records.push_back(ParseCustomRecordLine("0000000c|Mine|2|0|0"));
    custom.Reindex();
    MapperTable mappers;
    mappers.values = {0};
    // Two expected flag values are needed because a custom record changes current but not
    // defaults: "Mine (E)" has the PAL flag 4 in defaults and the record's 2 in current.
    struct Case {
        const char* fileName;
        uint32_t crc;
        bool autoPal, palHeader;
        uint32_t defaults, current;
    };
    // Either a European country or the header is enough to set flag 4, but only with autoPal on
    // and no main record. The flag isn't added to a record's own: "Known (E)" stays at 1 and
    // doesn't become 5. A name with several regions counts as World and gets no flag by itself.
    const Case cases[] = {
        {"Quest (E).nes", 0xb, true, false, 4, 4},
        {"Quest (Europe) (Rev 1).nes", 0xb, true, false, 4, 4},
        {"Quest (Germany).nes", 0xb, true, false, 4, 4},
        {"Quest (USA).nes", 0xb, true, true, 4, 4},  // the header says PAL
        {"Quest (USA).nes", 0xb, true, false, 0, 0},
        {"Quest (USA, Europe).nes", 0xb, true, false, 0, 0},  // World
        {"Quest (E).nes", 0xb, false, true, 0, 0},            // the setting is off
        {"Known (E).nes", 0xa, true, true, 1, 1},             // the database's values stand
        {"Mine (E).nes", 0xc, true, false, 4, 2},             // the custom record's too
    };
    for (const auto& c : cases) {
        Settings settings;
        // Lets the main record's flags through; with usevars off, "Known (E)" couldn't show that
        // its 1 is kept.
        settings.usevars = 1;
        RomEntry entry = Scanned(c.fileName, c.crc, 0);
        ClassificationOptions options = ClassificationOptions::Of(settings);
        options.autoPal = c.autoPal;
        ClassifyEntry(entry, options, mappers, main, custom, c.palHeader);
        EXPECT_EQ(entry.defaults.flags, c.defaults) << c.fileName;
        EXPECT_EQ(entry.current.flags, c.current) << c.fileName;
    }
    // The bytes not listed are zero, so each check below depends only on bytes 7 and 12.
    uint8_t header[16] = {'N', 'E', 'S', 0x1a};
    // 0x08 in byte 7 marks the header as NES 2.0, and only then does 1 in byte 12 mean PAL. The
    // value 3 tried next also has its lowest bit set, so testing that bit alone would wrongly
    // accept it.
    header[7] = 0x08, header[12] = 0x01;
    EXPECT_TRUE(IsPalHeader(header));
    header[12] = 0x03;  // several timings
    EXPECT_FALSE(IsPalHeader(header));
    header[7] = 0x00, header[12] = 0x01;  // not NES 2.0: byte 12 means nothing
    EXPECT_FALSE(IsPalHeader(header));
}

}  // namespace
}  // namespace tarvelin
