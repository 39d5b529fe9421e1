// The marks of the ROM list, each described once: the word in brackets before an Info line ("[bad]"),
// which is also the word of --mark, the key of the JSON's "marks", where the Info line shows it, and
// the test of whether an entry carries it. The Info view, the filter, the JSON, the command line's help
// and completion and the window's help all take them from here; a new mark is one more row, and one
// more row of app/MarkCaptions.h for the filter menu's line and the help's.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

inline constexpr uint32_t kSmallRomLimit = 192000;  // below it a ROM fits a multiboot image

enum class RomMark { Bad, Incompatible, Unknown, Excluded, Overdump, Small, NotInes, Copy, Patched };

// Where the Info view's line shows a mark: not at all, right before the file name, or before that
// (and the size mark before all of them).
enum class MarkPlace { NotShown, BeforeName, BeforeMarks };

struct ListMark {
    RomMark mark;
    const char* name;      // the word of --mark, and the Info line's "[name] " unless shownAs says
    const char* jsonName;  // its key in the JSON's "marks"
    MarkPlace place;
    bool (*carries)(const RomEntry& entry);
    const char* shownAs = nullptr;  // the Info line's word when it is not name

    // The Info line's word: "bad", "not".
    const char* InfoWord() const { return shownAs ? shownAs : name; }
};

// In the order of the filter menu and the JSON.
inline constexpr std::array<ListMark, 9> kListMarks{{
    {RomMark::Bad, "bad", "bad", MarkPlace::BeforeMarks,
     [](const RomEntry& entry) { return entry.current.status == DumpStatus::BadDump; }},
    {RomMark::Incompatible, "inc", "incompatible", MarkPlace::BeforeMarks,
     [](const RomEntry& entry) { return entry.current.status == DumpStatus::Incompatible; }},
    {RomMark::Unknown, "unk", "unknown", MarkPlace::BeforeMarks,
     [](const RomEntry& entry) { return entry.current.status == DumpStatus::Unknown; }},
    {RomMark::Excluded, "ex", "excluded", MarkPlace::BeforeName,
     [](const RomEntry& entry) { return entry.current.excluded != 0; }},
    {RomMark::Overdump, "ovr", "overdump", MarkPlace::BeforeMarks,
     [](const RomEntry& entry) { return entry.current.status == DumpStatus::OverDump; }},
    {RomMark::Small, "small", "small", MarkPlace::NotShown,
     [](const RomEntry& entry) { return entry.current.size < kSmallRomLimit; }},
    {RomMark::NotInes, "notines", "notines", MarkPlace::BeforeMarks,
     [](const RomEntry& entry) { return entry.notInes; }, "not"},
    {RomMark::Copy, "dup", "dup", MarkPlace::BeforeMarks, [](const RomEntry& entry) { return entry.copy; }},
    {RomMark::Patched, "patch", "patch", MarkPlace::BeforeMarks,
     [](const RomEntry& entry) { return !entry.patchFile.empty(); }},
}};

// The row of a mark; every RomMark has one.
const ListMark& ListMarkOf(RomMark mark);

// The mark whose name is name ("bad", "inc", ...), or nullptr.
const ListMark* FindListMark(std::string_view name);

// Every mark's name, joined by separator: "bad,inc,unk,ex,ovr,small".
std::string ListMarkNames(std::string_view separator);

// Every mark's name for a message that asks for one: "bad, inc, ... or dup".
std::string ListMarkChoice();

}  // namespace tarvelin
