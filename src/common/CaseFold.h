// Letter case beyond ASCII for what a user types to find a ROM: Unicode's simple case folding for the
// Latin, Greek, Cyrillic and Armenian letters and the full-width Latin ones, so that "POKÉMON" finds
// "Pokémon" and "ТЕТРИС" finds "Тетрис"; accents stay ("POKEMON" does not find "Pokémon"). The
// program's other case-insensitive comparisons (extensions, the title sort) still fold only A-Z.
//
//   if (FoldCase(title).find(FoldCase(typed)) != std::string::npos) ...
#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// The code point's simple case folding: its lower-case form where the table has one, else itself.
char32_t FoldCodePoint(char32_t c);

// The text with each UTF-8 character folded; bytes that are not UTF-8 stay as they are.
std::string FoldCase(std::string_view text);

}  // namespace tarvelin
