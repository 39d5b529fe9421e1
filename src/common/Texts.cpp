#include "common/Texts.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "common/Utf8.h"

namespace tarvelin {

int32_t ParseLeadingInt(std::string_view text) {
    std::size_t pos = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        if (value > kLimit) value = kLimit;
        ++pos;
    }
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                            : value);
}

std::string FirstChars(std::string_view text, std::size_t maxChars) { return std::string(text.substr(0, maxChars)); }

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool IsHexDigit(char c) { return IsLowerHexDigit(FoldAscii(c)); }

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
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

std::string HexDigits(uint64_t value, int digits) {
    std::string hex(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) hex[static_cast<std::size_t>(i)] = kLowerHexDigits[value & 15];
    return hex;
}

std::string_view TrimmedBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string PrintableText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&](std::string_view bytes) {
        for (const char c : bytes) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        }
    };
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text[0]);
        const std::size_t length = Utf8SequenceLength(text);
        // C1 controls are U+0080 to U+009F (C2 80 to C2 9F); a terminal that reads bytes as Latin-1
        // takes a lone byte 0x80 to 0x9F as one too.
        const bool control = length == 0   ? lead >= 0x80 && lead <= 0x9F
                             : length == 1 ? lead < 0x20 || lead == 0x7F
                                           : length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F;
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

}  // namespace tarvelin
