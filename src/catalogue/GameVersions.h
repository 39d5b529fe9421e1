// One version of each game: ROMs whose full names are equal once every parenthesised group and the dump
// tags are taken out are versions of one game ("Super Mario Bros. (U) [!]", "Super Mario Bros. (E)
// (PRG1)", "Super Mario Bros. (World) (Beta)", "Pac-Man (USA) (Namco) (Virtual Console)"). Of each game
// one is kept: a clean dump (verified, plain or alternate) before hacks, overdumps, bad dumps, pirates,
// trainers, fixes, betas, prototypes, samples and demos, and a ROM whose mapper is not supported last
// of all; then the preferred region, the better dump ([!], plain, [a]), the latest version and
// revision, and the original release before a re-release or a collection's copy.
//
//   const RegionPreference regions = ParseRegionPreference("U,E,J");
//   const VersionPlan plan = PlanOneVersionEach(catalogue, *regions);
//   for (const OtherVersion& other : plan.excluded) ...;
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

inline constexpr const char* kDefaultRegionPreference = "U,E,J";

// The game a full name is a version of: the name without its parenthesised groups (regions, languages,
// versions, revisions, development status, special and re-release tags, licence, publisher, board:
// "(JUE)", "(USA, Europe)", "(En,Fr)", "(Rev A)", "(Beta 2)", "(Virtual Console)", "(Unl)", "(Tengen)")
// and dump tags ("[!]", "[b1]", "[o2]", "[a1]", "[h1C]"), blanks run together and letters A-Z folded.
// A translation ("[T+Eng]") stays: in another language it is another game to its player. So does the
// serial or board of a multicart ("4-in-1 (CK-001)"): a group with a digit that is no region,
// language, version, revision or status, behind a title that holds "N-in-1" or "N in 1".
std::string GameKeyOf(std::string_view fullName);

enum class RegionPreferenceFault {
    None,
    NotARegion,  // word is no region's code or name
    NoRegion,    // the list names none
};

struct RegionPreference {
    std::vector<std::string> codes;  // best first; empty with a fault
    RegionPreferenceFault fault = RegionPreferenceFault::None;
    std::string word;  // with NotARegion, the word

    bool operator==(const RegionPreference&) const = default;
};

// "U,E,J", "USA, Europe" or "u,e": region codes or names, best first, as region codes; a fault for a
// word that is no region or an empty list (app/Messages.h words it).
RegionPreference ParseRegionPreference(std::string_view text);

struct OtherVersion {
    int index;  // the ROM left out, a catalogue index
    int kept;   // the version kept of its game

    bool operator==(const OtherVersion&) const = default;
};

struct VersionPlan {
    std::vector<OtherVersion> excluded;  // by catalogue index
    // Exact copies (the same CRC as an earlier ROM of the list): never excluded, since the custom
    // database keys its records by CRC and would exclude the first with them; kept names the first.
    std::vector<OtherVersion> copies;

    bool operator==(const VersionPlan&) const = default;
};

// Among the ROMs not excluded already, each CRC once; regions as ParseRegionPreference gives them.
// Equal in every respect, the first in menu order is kept.
VersionPlan PlanOneVersionEach(const RomCatalogue& catalogue, const std::vector<std::string>& regions);

}  // namespace tarvelin
