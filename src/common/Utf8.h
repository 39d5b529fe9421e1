// UTF-8 in the byte strings the program carries: file names, titles and database names hold whatever
// bytes they were given, so a text is checked one sequence at a time and cut between characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelin {

// The length of the valid UTF-8 sequence at the start of text, or 0 when none starts there (an empty
// text, a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a sequence
// cut short).
std::size_t Utf8SequenceLength(std::string_view text);

// How many bytes of text to keep so that at most maxBytes are kept and no character is cut through:
// maxBytes, moved back to the start of the character that crosses it. Bytes that are not UTF-8 (more
// continuation bytes than a character has) are cut at maxBytes as they are.
std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes);

}  // namespace tarvelin
