// What the faces show of each mark of menurom/ListMarks.h: its line in the window's filter menu and
// what the help says of the Info line's word. One row for each row of kListMarks, in its order, keyed
// by the mark; the build stops when the two part.
#pragma once

#include <array>
#include <string>

#include "app/CaptionRows.h"
#include "menurom/ListMarks.h"

namespace tarvelin {

struct MarkCaption {
    RomMark mark;          // the mark of the core's row
    const char* filter;    // the filter menu's line, before the Info line's word in brackets
    const char* helpText;  // what the help says of the Info line's word: "[bad] = bad dump"; null: none
};

inline constexpr auto kMarkCaptions = std::to_array<MarkCaption>({
    {RomMark::Bad, "Bad Dump", "bad dump"},
    {RomMark::Incompatible, "Incompatible Mapper", "incompatible mapper"},
    {RomMark::Unknown, "Unknown", "unknown"},
    {RomMark::Excluded, "Excluded", "excluded"},
    {RomMark::Overdump, "Over Dump", "overdump"},
    {RomMark::Small, "Small (under 192k)", nullptr},
    {RomMark::NotInes, "Not A Rom", "no rom (not an iNES image)"},
    {RomMark::Copy, "Exact Copy", "exact copy of a rom before it"},
    {RomMark::Patched, "Patched", "patched by the patch beside it"},
});

inline constexpr auto kMarkKeyOf = [](const auto& row) { return row.mark; };
static_assert(InStep(kListMarks, kMarkCaptions, kMarkKeyOf), "kMarkCaptions follows kListMarks");

constexpr const MarkCaption& CaptionOf(const ListMark& mark) { return CaptionRowOf(kMarkCaptions, mark, kMarkKeyOf); }

// The filter menu's line: "Bad Dump [bad]", with the Info line's word of a mark that it shows.
inline std::string FilterLabel(const ListMark& mark) {
    std::string label = CaptionOf(mark).filter;
    if (mark.place != MarkPlace::NotShown) label += std::string(" [") + mark.InfoWord() + "]";
    return label;
}

}  // namespace tarvelin
