// Small text rules shared by the file formats: leading-integer reading, bounded copies, ASCII case
// folding, hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin {

// The UTF-8 byte-order mark that some editors put before a text file's first line.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads a leading signed decimal integer: leading blanks are skipped, reading stops at the first
// non-digit, no digits give 0. Values beyond the 32-bit range saturate instead of wrapping.
int32_t ParseLeadingInt(std::string_view text);

// The first maxChars characters of text: a longer text keeps what fits, never more.
std::string FirstChars(std::string_view text, std::size_t maxChars);

// True when name matches the shell wildcard pattern as fnmatch(3) with no flags has it: "*" any run
// of characters, "?" one character, "[...]" one of a set ("[!...]" or "[^...]" none of it, "a-z" a
// range), a backslash the next character itself.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

// Folds only the letters A-Z, as every case-insensitive comparison of the program does.
char FoldAscii(char c);
std::string FoldAscii(std::string_view text);
bool EqualsFolded(std::string_view a, std::string_view b);

// The part of a name from its last '.' on, or empty when it has no '.'.
std::string_view ExtensionOf(std::string_view name);

// "1 ROM", "2 ROMs": the count and the word for it.
std::string CountOf(std::size_t count, const char* one, const char* many);

// Hexadecimal digits: either case as DAT files and the command line give them, lower case only as the
// program's own files write them.
inline constexpr std::string_view kLowerHexDigits = "0123456789abcdef";
bool IsHexDigit(char c);
bool IsLowerHexDigit(char c);

// The text without the blanks at its two ends: spaces only, or the characters of blanks.
inline constexpr std::string_view kSpacesAndTabs = " \t";
std::string_view TrimmedBlanks(std::string_view text, std::string_view blanks = " ");

// Cuts text at the first occurrence of marker (the marker and everything after it go).
std::string CutAtFirst(std::string_view text, std::string_view marker);

// The 64-bit FNV-1a hash of text: short names for long ones, the same on every run and machine.
uint64_t Fnv1a64(std::string_view text);

// A size of whole mebibytes as the texts give it: "64 MiB".
std::string MebibytesText(uint64_t bytes);

// value as digits lower-case hexadecimal digits, leading zeros kept.
std::string HexDigits(uint64_t value, int digits);

// A control character, C0 (U+0000 to U+001F), DEL or C1 (U+0080 to U+009F, such as U+009B, the CSI,
// and U+0085, a line end): one that a terminal or a text layout may act on (an escape sequence, a
// line break) rather than show.
constexpr bool IsControlCharacter(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// The text as a terminal line or a message shows it: a control character (an escape sequence, a line
// break, a tab), C0 or C1 (U+0080 to U+009F, such as U+009B, the CSI), as "\xHH" for each of its
// bytes, and so a byte 0x80 to 0x9F that is no part of a UTF-8 character, so that a file name or a
// menu title can neither drive the terminal nor split its line. The JSON output keeps the exact bytes.
std::string PrintableText(std::string_view text);

}  // namespace tarvelin
