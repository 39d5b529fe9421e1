// One version of each game: the game a name is a version of, the region preference, and which
// version of each game is kept.
#include "catalogue/GameVersions.h"

#include <gtest/gtest.h>

namespace tarvelin {
namespace {

// Checks the three steps that lead from a list of ROM names to one kept version per game.
// GameKeyOf turns a name into the text its versions share, ParseRegionPreference turns a typed
// list into ordered region codes, and PlanOneVersionEach takes a catalogue with those codes and
// names the entries to leave out. The tests run a table through a loop and print the failing row's
// name or text. The last test passes the parser's codes on to the plan, so it relies on the parser
// as well. Plans refer to ROMs by catalogue index, which makes the order of ROMs within a row part
// of what it expects.
TEST(GameVersions, KeyLeavesOutRegionVersionRevisionAndDumpTags) {
    // Keys are compared as exact text, so a row also pins the lower case and the kept punctuation:
    // "Super Mario Bros. (U) [!]" keeps its full stop, and the spelling without the stop gets a
    // different key.
    struct Case {
        const char* fullName;
        // Lower case, with no blank left at the end where a tag was dropped.
        const char* key;
    };
    // What happens to a group depends on its brackets, its content and the title. "Final Fantasy
    // (J) [T+Eng1.0]" loses (J) but keeps the translation tag, while [b1], [o2] and [h1C] vanish.
    // "(U" without a closing bracket is plain text and stays. A title of the form N-in-1 keeps its
    // serial, so (CK-001) survives as "(ck-001)", but a date such as (1991-12-16) is no serial.
    // "Game 10 in 12" is not of that form, as the count must end in 1, so its (KG-410) goes.
    const Case cases[] = {
        {"Super Mario Bros. (U) [!]", "super mario bros."},
        {"Super Mario Bros. (E) (PRG1)", "super mario bros."},
        {"Super Mario Bros. (JU) (REV1) [b1]", "super mario bros."},
        {"Super Mario Bros. (W) (V1.1) [o2][a1]", "super mario bros."},
        {"Super Mario Bros (USA, Europe) (Rev A)", "super mario bros"},
        {"Zelda II - The Adventure of Link (UE) (Rev 1) [h1C]", "zelda ii - the adventure of link"},
        {"Metroid (As)", "metroid"},
        // A translation is another game; every parenthesised group is a version of the game.
        {"Final Fantasy (J) [T+Eng1.0]", "final fantasy [t+eng1.0]"},
        {"Tetris (Unl)", "tetris"},
        {"Tetris (Tengen)", "tetris"},
        {"Game (PD)", "game"},
        {"Game (u)", "game"},
        // A tag between words still parts them, and blanks run together.
        {"Game(U)Two  Words", "game two words"},
        {"Unclosed (U", "unclosed (u"},
        // No-Intro's regions, languages, revisions and releases that are no clean dumps.
        {"Race (USA) (Rev 1)", "race"},
        {"Race (Europe) (Beta)", "race"},
        {"Race (Japan) (Proto 2)", "race"},
        {"Race (Taiwan) (Demo) (Unl)", "race"},
        {"Race (Europe) (En,Fr,De)", "race"},
        {"Race (World) (Sample) (Alt 1)", "race"},
        {"Race (Hong Kong) (Pirate)", "race"},
        {"Race (USA) (Hack)", "race"},
        {"Race (USA) (Virtual Console)", "race"},
        {"Race (USA) (Betas)", "race"},
        // A multicart's serial or board keeps its cart apart; its other groups do not.
        {"4-in-1 (CK-001) (Taiwan) (En) (Pirate)", "4-in-1 (ck-001)"},
        {"Caltron - 6 in 1 (USA) (Unl)", "caltron - 6 in 1"},
        {"Game 10 in 12 (Asia) (KG-410)", "game 10 in 12"},
        {"Maxivision 30-in-1 (USA) (Proto) (1991-12-16) (Unl)", "maxivision 30-in-1"},
    };
    // EXPECT rather than ASSERT: a wrong row is reported and the rows after it still run.
    for (const Case& c : cases) EXPECT_EQ(GameKeyOf(c.fullName), c.key) << c.fullName;
}

// Names as the No-Intro NES set has them.
TEST(GameVersions, NoIntroNamesOfOneGame) {
    // Each inner list names one game. The groups hold free text such as (Animal Crossing) or
    // (Ludum Dare 49), so a key that dropped just a fixed set of known tags would split these
    // lists. Two kinds of name could pass for multicarts and must not: "10-Yard Fight" starts with
    // a number and a hyphen, and "Super Lion King (Asia) (En) (NT-656) (Pirate)" has a serial,
    // which is dropped because the title is no N-in-1.
    const std::vector<std::vector<const char*>> games = {
        {"Sky Kid (Japan) (En)", "Sky Kid (Japan) (Virtual Console)", "Sky Kid (USA)",
         "Sky Kid (World) (Namcot Collection, Namco Museum Archives Vol 1)"},
        {"Legend of Zelda, The (Europe) (Rev 1) (Virtual Console)", "Legend of Zelda, The (USA) (Beta) (1987-02-23)",
         "Legend of Zelda, The (USA) (Rev 1) (Animal Crossing)", "Legend of Zelda, The (USA) (Zelda Collection)",
         "Legend of Zelda, The (USA)"},
        {"Castlevania (USA) (Rev 1)", "Castlevania (World) (Castlevania Anniversary Collection)",
         "Castlevania (World) (Konami Collector's Series)", "Castlevania (Europe) (Virtual Console)"},
        {"Pac-Man (USA) (Namco)", "Pac-Man (USA) (Namco) (Virtual Console)", "Pac-Man (USA) (Tengen) (Unl)",
         "Pac-Man (World) (Evercade)", "Pac-Man (Asia) (En) (Pirate)"},
        {"Mega Man (USA)", "Mega Man (USA) (Capcom Town)", "Mega Man (World) (Mega Man Legacy Collection)"},
        {"Mario Bros. (Europe) (PAL-MA-0)", "Mario Bros. (Europe) (PAL-MC-0, Classic Series)",
         "Mario Bros. (USA) (e-Reader)", "Mario Bros. (World) (Animal Crossing)",
         "Mario Bros. (Asia) (En) (Whirlwind Manu) (Pirate)"},
        {"Excitebike (Japan, USA) (En)", "Excitebike (World) (Switch Online)",
         "Excitebike (Japan, USA) (En) (Virtual Console, Classic Mini)", "Excitebike (Europe)"},
        {"10-Yard Fight (USA, Europe)", "10-Yard Fight (USA) (Retro-Bit Generations)",
         "10-Yard Fight (Japan) (En) (Rev 1)"},
        {"Maniac Mansion (USA) (Limited Run Games)", "Maniac Mansion (Germany)", "Maniac Mansion (France)"},
        {"Cold & Starving (World) (Proto 10) (NTSC) (Aftermarket) (Unl)",
         "Cold & Starving (World) (Proto 10) (PAL) (Aftermarket) (Unl)"},
        {"Tetris (Bulletproof) (Japan) (En) (Rev 2)", "Tetris (USA) (Beta 3) (Tengen) (Unl)",
         "Tetris (World) (Aftermarket) (Unl)"},
        {"Dream Dog Dilemma (World) (Ludum Dare 49) (Aftermarket) (Unl)",
         "Dream Dog Dilemma (World) (v1.1) (Aftermarket) (Unl)"},
        {"Arkade Rush (World) (Beta 1) (NESDev 2020-21) (Aftermarket) (Unl)",
         "Arkade Rush (World) (Aftermarket) (Unl)"},
        {"Adventures of Eldorin (World) (Demo 1) (Byte-Off 2019) (Aftermarket) (Unl)",
         "Adventures of Eldorin (World) (Aftermarket) (Unl)"},
        {"Super Lion King (Asia) (En) (NT-656) (Pirate)", "Super Lion King (Taiwan) (En) (v1.1) (Super Game) (Pirate)"},
        {"Super Mario Bros. 2 (Asia) (En) (09-034A PCB) (Pirate)",
         "Super Mario Bros. 2 (USA) (Rev 1) (Virtual Console)"},
        {"Chasse aux Pipayons, La (World) (Fr) (Aftermarket) (Unl)",
         "Chasse aux Pipayons, La (World) (Fr) (v1.1) (Aftermarket) (Unl)"},
    };
    // Comparing with the first name is enough: keys that all equal the first also equal one
    // another. Keys that are too coarse would pass here; NoIntroNamesOfOtherGames is the test that
    // catches those.
    for (const auto& names : games)
        for (const char* name : names) EXPECT_EQ(GameKeyOf(name), GameKeyOf(names.front())) << name;
}

// The counterpart of the test above: here the keys must differ. Two games under one key would
// count as versions of each other, and only one version of a game is kept.
TEST(GameVersions, NoIntroNamesOfOtherGames) {
    // Names are compared within their own list, not across lists. The multicart rows vary how a
    // serial looks and where it stands: (AP009) has no hyphen, (SN 406) has a blank, and (Hengge
    // 18001) comes before the region where (FK-8004) comes after it. The long 4-in-1 title has no
    // serial and differs by its title alone.
    const std::vector<std::vector<const char*>> apart = {
        // Multicarts told apart by a serial or board.
        {"4-in-1 (AP009) (Asia) (En) (Pirate)", "4-in-1 (CK-001) (Taiwan) (En) (Pirate)",
         "4-in-1 (SN 406) (Asia) (En) (Pirate)",
         "4-in-1 - BattleCity - Pac-Man - Galaga - Ice Climber (Asia) (En) (Pirate)"},
        {"Super Game 4-in-1 (Asia) (En) (FK-8004) (Pirate)",
         "Super Game 4-in-1 (China) (En) (F-4001) (Aftermarket) (Pirate)",
         "Super Game 4-in-1 (Hengge 18001) (China) (Aftermarket) (Pirate)"},
        // Other titles, however close.
        {"Super Mario Bros. (World)", "Super Mario Bros. 2 (USA)", "Super Mario Bros. 3 (USA)"},
        {"Zelda II - The Adventure of Link (USA)", "Legend of Zelda, The (USA)"},
        {"Pac-Man (USA) (Namco)", "Ms. Pac-Man (USA) (Namco)"},
    };
    // Inequality does not carry over from one pair to the next as equality does, so each pair is
    // checked. With j starting at i + 1, four names give six comparisons and no name meets itself.
    for (const auto& names : apart)
        for (std::size_t i = 0; i < names.size(); ++i)
            for (std::size_t j = i + 1; j < names.size(); ++j)
                EXPECT_NE(GameKeyOf(names[i]), GameKeyOf(names[j])) << names[i] << " / " << names[j];
}

// The result is compared whole, so a fault also fixes the codes: "U,X" must give none at all,
// although U alone would be valid.
TEST(GameVersions, RegionPreference) {
    using enum RegionPreferenceFault;
    struct Case {
        const char* text;
        std::vector<std::string> codes;
        // The defaults here and in word let a row for valid text state its codes alone.
        RegionPreferenceFault fault = None;
        // The item that was not understood, as in "U,X", where it is X. It stays empty when the
        // fault is NoRegion.
        const char* word = "";
    };
    // A region with a short code becomes that code, whichever way it is written: "USA,Europe"
    // gives U and E. One without a code keeps its name in its proper case, so "taiwan" gives
    // "Taiwan". Commas separate the items, so blanks around an item go but the one inside "Hong
    // Kong" stays. An empty item is skipped, as in "E,,J", but text with nothing else in it is the
    // fault NoRegion and not an empty success.
    const Case cases[] = {
        {"U,E,J", {"U", "E", "J"}},   {"u, e ,j", {"U", "E", "J"}},
        {"USA,Europe", {"U", "E"}},   {"as,A", {"As", "A"}},
        {"E,,J", {"E", "J"}},         {"taiwan, Hong Kong, K", {"Taiwan", "Hong Kong", "K"}},
        {"U,X", {}, NotARegion, "X"}, {"", {}, NoRegion},
        {" , ", {}, NoRegion},
    };
    // The parentheses around the expected value are needed: the preprocessor does not see braces
    // as grouping, so the commas inside would split it into further macro arguments.
    for (const Case& c : cases)
        EXPECT_EQ(ParseRegionPreference(c.text), (RegionPreference{c.codes, c.fault, c.word})) << c.text;
}

// Taken together, the rows fix one order of rules: a clean dump before any other, then the region,
// the better dump, the later revision, the original before a re-release, and last the earlier
// place in the catalogue. A rule decides only between ROMs that are equal under the rules before
// it, so moving one changes which ROM is kept.
TEST(GameVersions, KeepsOneOfEachGame) {
    // Name and status both say whether a dump is clean. "Game (U) [h1]" has the status Good and is
    // ruled out by its tag; "Game (U) [!]" with Incompatible is ruled out by its status.
    struct Rom {
        const char* fullName;
        DumpStatus status = DumpStatus::Good;
        // Not zero: already excluded, so the ROM is neither kept nor listed again, and a copy of
        // it is not paired with it either.
        uint32_t excluded = 0;
        // Rows give two ROMs the same number, 7, to make them exact copies.
        uint32_t crc = 0;  // 0: one of its own
    };
    struct Case {
        const char* name;
        // The position in this list becomes the catalogue index that the pairs below use.
        std::vector<Rom> roms;
        const char* prefer;
        // Compared in order, so the pairs must be listed by rising index of the ROM left out.
        std::vector<OtherVersion> excluded;  // catalogue indices: the ROM left out, the one kept
        // The later copy, then the first one with its CRC. In the row with Race (Europe) at 0 and
        // 2, the USA release at 1 wins: 0 is excluded for it, and 2 is only named as a copy of 0.
        std::vector<OtherVersion> copies = {};
    };
    // To read a row: in the first, 0 is E, 1 is U and 2 is J. "U,E,J" puts U first, so 1 is kept,
    // and {0, 1} and {2, 1} say that 0 and 2 go in its favour. Versions compare as numbers, not as
    // text: V1.10 beats V1.2 because 10 is more than 2. (JUE) counts as its best region, which
    // under "U,J" is U, and so beats (J).
    const Case cases[] = {
        {"the preferred region", {{"Game (E)"}, {"Game (U)"}, {"Game (J)"}}, "U,E,J", {{0, 1}, {2, 1}}},
        {"the order of the preference", {{"Game (E)"}, {"Game (U)"}, {"Game (J)"}}, "J,E", {{0, 2}, {1, 2}}},
        {"a region not preferred comes after", {{"Game (G)"}, {"Game (J)"}}, "U,J", {{0, 1}}},
        {"a world release is every region's", {{"Game (J)"}, {"Game (W)"}}, "E", {{0, 1}}},
        {"a release for several regions takes its best", {{"Game (J)"}, {"Game (JUE)"}}, "U,J", {{0, 1}}},
        {"verified over the others", {{"Game (U)"}, {"Game (U) [!]"}, {"Game (U) [a1]"}}, "U", {{0, 1}, {2, 1}}},
        {"the region comes before verified", {{"Game (E) [!]"}, {"Game (U)"}}, "U,E", {{0, 1}}},
        {"a bad dump comes last, whatever its region",
         {{"Game (U) [b1]", DumpStatus::BadDump}, {"Game (J)"}},
         "U,E,J",
         {{0, 1}}},
        {"an unsupported mapper comes last too",
         {{"Game (U) [!]", DumpStatus::Incompatible}, {"Game (E)"}},
         "U,E",
         {{0, 1}}},
        {"a bad dump when there is nothing else",
         {{"Game (U) [b1]", DumpStatus::BadDump}, {"Game (U) [b2]", DumpStatus::BadDump}},
         "U",
         {{1, 0}}},
        {"the newest revision", {{"Game (U) (PRG0)"}, {"Game (U) (PRG1)"}, {"Game (U)"}}, "U", {{0, 1}, {2, 1}}},
        {"the newest version", {{"Game (U) (V1.1)"}, {"Game (U) (V1.10)"}, {"Game (U) (V1.2)"}}, "U", {{0, 1}, {2, 1}}},
        {"revision letters", {{"Game (USA) (Rev B)"}, {"Game (USA) (Rev A)"}}, "U", {{1, 0}}},
        {"verified before the newest revision", {{"Game (U) (PRG1)"}, {"Game (U) [!]"}}, "U", {{0, 1}}},
        {"equals: the first in menu order", {{"Game (U) [a1]"}, {"Game (U) [a2]"}}, "U", {{1, 0}}},
        {"different games are left alone", {{"Alpha (U)"}, {"Beta (U)"}, {"Alpha (E)"}}, "E", {{0, 2}}},
        {"an excluded ROM takes no part",
         {{"Game (U) [!]", DumpStatus::Good, 1}, {"Game (E)"}, {"Game (J)"}},
         "U,E,J",
         {{2, 1}}},
        {"a translation is a game of its own", {{"Game (J)"}, {"Game (J) [T+Eng]"}}, "J", {}},
        {"one version alone stays", {{"Game (E) [b1]", DumpStatus::BadDump}}, "U", {}},
        // Clean dumps (verified, plain, alternate) before every other, whatever the region.
        {"plain over an overdump", {{"Game (U) [o1]", DumpStatus::OverDump}, {"Game (U)"}}, "U", {{0, 1}}},
        {"plain over a hack", {{"Game (J) [h2C]"}, {"Game (J)"}}, "J", {{0, 1}}},
        {"a clean dump of another region over a hack", {{"Game (U) [h1]"}, {"Game (J)"}}, "U,J", {{0, 1}}},
        {"verified over an alternate", {{"Game (U) [a1]"}, {"Game (U) [!]"}}, "U", {{0, 1}}},
        {"plain over an alternate", {{"Game (U) [a1]"}, {"Game (U)"}}, "U", {{0, 1}}},
        {"a No-Intro alternate", {{"Game (USA) (Alt)"}, {"Game (USA)"}}, "U", {{0, 1}}},
        {"pirates, trainers and fixes are no clean dumps",
         {{"Game (U) [p1]"}, {"Game (U) [t1]"}, {"Game (U) [f1]"}, {"Game (E)"}},
         "U,E",
         {{0, 3}, {1, 3}, {2, 3}}},
        {"betas, prototypes, samples and demos neither",
         {{"Race (USA) (Beta)"},
          {"Race (USA) (Proto 1)"},
          {"Race (USA) (Sample)"},
          {"Race (USA) (Demo 2)"},
          {"Race (Japan)"}},
         "U,J",
         {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},
        {"nor No-Intro's pirates and hacks",
         {{"Race (USA) (Pirate)"}, {"Race (USA) (Hack)"}, {"Race (Asia)"}},
         "U",
         {{0, 2}, {1, 2}}},
        {"among the others the region decides",
         {{"Game (J) [h1]"}, {"Game (U) [b1]", DumpStatus::BadDump}},
         "U",
         {{0, 1}}},
        // The region first, then the better dump, then the latest revision.
        {"No-Intro regions", {{"Race (Europe)"}, {"Race (USA)"}, {"Race (Japan)"}}, "U,E,J", {{0, 1}, {2, 1}}},
        {"a region without a GoodNES code", {{"Race (USA)"}, {"Race (Taiwan)"}}, "Taiwan,USA", {{0, 1}}},
        {"the region before the revision", {{"Race (USA) (Rev 1)"}, {"Race (Europe) (Rev 2)"}}, "U,E", {{1, 0}}},
        {"the later No-Intro revision",
         {{"Race (USA)"}, {"Race (USA) (Rev 2)"}, {"Race (USA) (Rev 1)"}},
         "U",
         {{0, 1}, {2, 1}}},
        {"the better dump before the revision", {{"Race (U) (PRG1) [a1]"}, {"Race (U) (PRG0)"}}, "U", {{0, 1}}},
        {"one game across the tags", {{"Race (USA) (Rev 1)"}, {"Race (Europe) (Beta)"}}, "E", {{1, 0}}},
        {"languages do not part a game", {{"Race (Europe) (En,Fr,De)"}, {"Race (USA)"}}, "E,U", {{1, 0}}},
        // Past the rules above, the original release before a re-release or a collection's copy.
        {"the original before a re-release",
         {{"Sky Kid (Japan) (Virtual Console)"},
          {"Sky Kid (World) (Namcot Collection, Namco Museum Archives Vol 1)"},
          {"Sky Kid (USA)"},
          {"Sky Kid (Japan) (En)"}},
         "U,E,J",
         {{0, 2}, {1, 2}, {3, 2}}},
        {"the original before a re-release of its revision",
         {{"Zelda (USA) (Rev 1) (Virtual Console)"},
          {"Zelda (USA) (Rev 1) (Animal Crossing)"},
          {"Zelda (USA) (Rev 1)"},
          {"Zelda (USA)"}},
         "U",
         {{0, 2}, {1, 2}, {3, 2}}},
        {"the rules above come first",
         {{"Castlevania (USA)"}, {"Castlevania (USA) (Rev 1) (Virtual Console)"}},
         "U",
         {{0, 1}}},
        // An exact copy is never excluded: the custom database would exclude the first with it. Excluding
        // the first excludes both.
        {"exact copies are named, not excluded",
         {{"Race (USA)", DumpStatus::Good, 0, 7}, {"Race (USA) copy", DumpStatus::Good, 0, 7}, {"Other (USA)"}},
         "U",
         {},
         {{1, 0}}},
        {"the first of a copy may go as another version",
         {{"Race (Europe)", DumpStatus::Good, 0, 7}, {"Race (USA)"}, {"Race (Europe)", DumpStatus::Good, 0, 7}},
         "U",
         {{0, 1}},
         {{2, 0}}},
        {"an excluded copy takes no part",
         {{"Race (USA)", DumpStatus::Good, 1, 7}, {"Race (USA)", DumpStatus::Good, 0, 7}},
         "U",
         {}},
    };
    for (const Case& c : cases) {
        // A new catalogue for each row, so that indices start at 0 again.
        RomCatalogue catalogue;
        for (const Rom& rom : c.roms) {
            RomEntry entry;
            entry.fullName = rom.fullName;
            entry.current.status = rom.status;
            entry.current.excluded = rom.excluded;
            // Must run before the push, while size() is still this entry's index: the third ROM
            // gets 0x1002. These numbers have to stay clear of the CRCs that rows state, or
            // unrelated ROMs would pass for copies.
            entry.crc = rom.crc ? rom.crc : 0x1000 + static_cast<uint32_t>(catalogue.entries.size());
            catalogue.entries.push_back(entry);
        }
        const RegionPreference regions = ParseRegionPreference(c.prefer);
        // ASSERT ends the whole test here, as a plan made from a misread preference would only
        // give misleading failures.
        ASSERT_EQ(regions.fault, RegionPreferenceFault::None) << c.name;
        const VersionPlan plan = PlanOneVersionEach(catalogue, regions.codes);
        EXPECT_EQ(plan.excluded, c.excluded) << c.name;
        // Rows that state no copies expect none, so a pair reported by mistake fails too.
        EXPECT_EQ(plan.copies, c.copies) << c.name;
    }
}

}  // namespace
}  // namespace tarvelin
