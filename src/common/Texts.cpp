/*
 * Plain functions without shared state, so they can be called in any order. IsHexDigit and
 * EqualsFolded rest on the one-character FoldAscii, which no locale setting changes. PrintableText
 * walks its text by the lengths that Utf8SequenceLength gives. MatchesWildcard hands the work to
 * fnmatch, except on Windows, where Match walks pattern and name together, asks MatchSet about
 * bracket sets and goes back to the last star on a mismatch.
 */
#include "common/Texts.h"

#ifndef _WIN32
#include <fnmatch.h>
#endif

#include <algorithm>
#include <cstdio>
#include <limits>

#include "common/Utf8.h"

namespace tarvelin {

int32_t ParseLeadingInt(std::string_view text) {
    std::size_t pos = 0;
    // Spelled out instead of calling isspace, which depends on the locale and is undefined for a
    // negative char.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    bool negative = false;
    // One sign at most: "+-5" gives 0, since the digit loop then stops at the '-'.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int64_t value = 0;
    // One past the largest int32_t, the magnitude of the smallest. Clamping to it after each digit
    // keeps value * 10 + 9 far inside 64 bits, however many digits follow.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        if (value > kLimit) value = kLimit;
        ++pos;
    }
    if (negative) return static_cast<int32_t>(-value);
    // The positive side ends one lower: "2147483648" gives 2147483647, while "-2147483648" has
    // already been returned exactly.
    return static_cast<int32_t>(value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                            : value);
}

std::string FirstChars(std::string_view text, std::size_t maxChars) { return std::string(text.substr(0, maxChars)); }

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool IsHexDigit(char c) { return IsLowerHexDigit(FoldAscii(c)); }

// Bytes from 0x80 up pass unchanged, so folding never damages a UTF-8 character.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = FoldAscii(c);
    return folded;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string_view ExtensionOf(std::string_view name) {
    // The last dot counts: "a.tar.gz" gives ".gz", and "name." gives just ".". The result points
    // into name's own storage.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return name.substr(dot);
}

std::string CutAtFirst(std::string_view text, std::string_view marker) {
    const auto at = text.find(marker);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string CountOf(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

uint64_t Fnv1a64(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    // Without the cast a byte from 0x80 up could be sign-extended and alter the upper bits of the
    // hash.
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// The shift rounds down: 1048575 bytes read "0 MiB".
std::string MebibytesText(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string HexDigits(uint64_t value, int digits) {
    std::string hex(static_cast<std::size_t>(digits), '0');
    // Filled from the right, four bits a digit. Higher digits that do not fit are dropped: 0x1A2B
    // in two digits gives "2b".
    for (int i = digits - 1; i >= 0; --i, value >>= 4) hex[static_cast<std::size_t>(i)] = kLowerHexDigits[value & 15];
    return hex;
}

std::string_view TrimmedBlanks(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    // Nothing but blanks: an empty view at the end of text, still pointing into it.
    if (first == std::string_view::npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string PrintableText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&](std::string_view bytes) {
        for (const char c : bytes) {
            // Room for the backslash, the "x", two digits and the closing NUL; the unsigned cast
            // below keeps it to two digits.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        }
    };
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text[0]);
        const std::size_t length = Utf8SequenceLength(text);
        // Only one- and two-byte characters can be controls; a terminal that reads bytes as Latin-1
        // takes a lone byte 0x80 to 0x9F as a C1 control too.
        const auto second = [&] { return static_cast<unsigned char>(text[1]) & 0x3Fu; };
        // U+009B is the bytes C2 9B: 2 << 6 gives 0x80, and 0x1B makes it 0x9B, a control, shown
        // as "\xC2\x9B". The second byte is read only when the length is 2.
        const bool control = length <= 1 ? IsControlCharacter(lead)
                                         : length == 2 && IsControlCharacter(((lead & 0x1Fu) << 6) | second());
        // A byte that begins no valid sequence has length 0 and is taken as one byte; otherwise
        // the loop would never move past it.
        const std::string_view character = text.substr(0, std::max<std::size_t>(length, 1));
        if (control) {
            escape(character);
        } else {
            shown += character;
        }
        text.remove_prefix(character.size());
    }
    return shown;
}

#ifdef _WIN32
namespace {

// The length of the UTF-8 character at text[at] (1 for a byte that begins none).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Judged by the lead byte alone, without checking the bytes after it. The result is at least 1
    // for any at inside the text, so the matching loops always move on.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size() - at);
}

// Matches the set that starts after the '[' at pattern[at] against the character c; sets end past
// the ']' and gives false when the set is not closed (the '[' is then taken as itself).
bool MatchSet(std::string_view pattern, std::size_t& at, std::string_view c, bool& closed) {
    std::size_t p = at + 1;
    const bool negated = p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^');
    if (negated) ++p;
    bool matched = false;
    bool first = true;
    // A ']' in first place is a member, not the end: "[]a]" matches "]" or "a".
    while (p < pattern.size() && (first || pattern[p] != ']')) {
        first = false;
        if (pattern[p] == '\\' && p + 1 < pattern.size()) ++p;
        const std::string_view low = pattern.substr(p, CharacterLength(pattern, p));
        p += low.size();
        // A '-' just before the closing ']' is an ordinary member: "[a-]" matches "a" or "-".
        if (p + 1 < pattern.size() && pattern[p] == '-' && pattern[p + 1] != ']') {
            ++p;
            if (pattern[p] == '\\' && p + 1 < pattern.size()) ++p;
            const std::string_view high = pattern.substr(p, CharacterLength(pattern, p));
            p += high.size();
            // Byte order in UTF-8 is code point order, so ranges work for longer characters too.
            // The loop goes on after a match because the closing ']' must still be found.
            if (low <= c && c <= high) matched = true;
        } else if (low == c) {
            matched = true;
        }
    }
    closed = p < pattern.size();
    if (!closed) return false;
    at = p + 1;
    return matched != negated;
}

// Only the last star needs remembering, since it can take up whatever an earlier one might have.
// With "a*bc" on "abbc" the star first takes nothing, "c" fails against the second "b", and the
// star then takes one "b" and the rest matches.
bool Match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;  // where to go on after the last '*'
    while (n < name.size()) {
        const std::string_view c = name.substr(n, CharacterLength(name, n));
        bool advanced = false;
        if (p < pattern.size()) {
            if (pattern[p] == '*') {
                starP = ++p;
                starN = n;
                continue;
            }
            if (pattern[p] == '?') {
                ++p;
                advanced = true;
            } else if (pattern[p] == '[') {
                std::size_t at = p;
                bool closed = false;
                if (MatchSet(pattern, at, c, closed)) {
                    p = at;
                    // Only an unclosed '[' may stand for itself; a closed set that does not hold c
                    // is a mismatch.
                    advanced = true;
                } else if (!closed && c == "[") {
                    ++p;
                    advanced = true;
                }
            } else {
                std::size_t q = p;
                // A backslash that ends the pattern has nothing to escape and is compared as
                // itself.
                if (pattern[q] == '\\' && q + 1 < pattern.size()) ++q;
                const std::string_view literal = pattern.substr(q, CharacterLength(pattern, q));
                if (literal == c) {
                    p = q + literal.size();
                    advanced = true;
                }
            }
        }
        if (advanced) {
            n += c.size();
        } else if (starP != std::string_view::npos) {
            // The star takes one more whole character, and the pattern after it is tried again
            // from there.
            starN += CharacterLength(name, starN);
            n = starN;
            p = starP;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace
#endif

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
#ifdef _WIN32
    return Match(pattern, name);
#else
    // Without flags "*" also runs across "/" and a leading dot. Any result but 0, an error
    // included, counts as no match.
    return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
#endif
}

}  // namespace tarvelin
