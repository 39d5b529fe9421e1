/*
 * Folds letter case in UTF-8 text, one character at a time. FoldCase cuts off a sequence, decodes
 * it to a code point, has FoldCodePoint look that up in a constant table of ranges, and encodes
 * the answer onto the result. Bytes that form no sequence bypass the table and are copied. Nothing
 * is kept between calls.
 */
#include "common/CaseFold.h"

#include <iterator>

#include "common/Utf8.h"

namespace tarvelin {

namespace {

// A run of capitals and the distance to their folded forms. Alternating runs hold a capital at every
// other code point, each followed by its small letter ("Ā", "ā", "Ă", "ă"...).
struct FoldRange {
    // Both ends belong to the range; a single letter has first equal to last.
    char32_t first, last;
    // Signed, because some folded forms lie below their capitals: 0x0178 with -121 gives 0x00FF.
    int delta;
    bool alternating;
};

// From Unicode's CaseFolding.txt (statuses C and S), for the scripts that ROM names use.
constexpr FoldRange kFoldRanges[] = {
    {0x0041, 0x005A, 32, false},    {0x00B5, 0x00B5, 775, false},  {0x00C0, 0x00D6, 32, false},
    {0x00D8, 0x00DE, 32, false},    {0x0100, 0x012E, 1, true},     {0x0132, 0x0136, 1, true},
    {0x0139, 0x0147, 1, true},      {0x014A, 0x0176, 1, true},     {0x0178, 0x0178, -121, false},
    {0x0179, 0x017D, 1, true},      {0x017F, 0x017F, -268, false}, {0x01C4, 0x01C4, 2, false},
    {0x01C5, 0x01C5, 1, false},     {0x01C7, 0x01C7, 2, false},    {0x01C8, 0x01C8, 1, false},
    {0x01CA, 0x01CA, 2, false},     {0x01CB, 0x01DB, 1, true},     {0x01DE, 0x01EE, 1, true},
    {0x01F1, 0x01F1, 2, false},     {0x01F2, 0x01F4, 1, true},     {0x01F8, 0x021E, 1, true},
    {0x0222, 0x0232, 1, true},      {0x0345, 0x0345, 116, false},  {0x0370, 0x0372, 1, true},
    {0x0376, 0x0376, 1, false},     {0x037F, 0x037F, 116, false},  {0x0386, 0x0386, 38, false},
    {0x0388, 0x038A, 37, false},    {0x038C, 0x038C, 64, false},   {0x038E, 0x038F, 63, false},
    {0x0391, 0x03A1, 32, false},    {0x03A3, 0x03AB, 32, false},   {0x03C2, 0x03C2, 1, false},
    {0x03CF, 0x03CF, 8, false},     {0x03D0, 0x03D0, -30, false},  {0x03D1, 0x03D1, -25, false},
    {0x03D5, 0x03D5, -15, false},   {0x03D6, 0x03D6, -22, false},  {0x03D8, 0x03EE, 1, true},
    {0x03F0, 0x03F0, -54, false},   {0x03F1, 0x03F1, -48, false},  {0x03F4, 0x03F4, -60, false},
    {0x03F5, 0x03F5, -64, false},   {0x03F7, 0x03F7, 1, false},    {0x03F9, 0x03F9, -7, false},
    {0x03FA, 0x03FA, 1, false},     {0x03FD, 0x03FF, -130, false}, {0x0400, 0x040F, 80, false},
    {0x0410, 0x042F, 32, false},    {0x0460, 0x0480, 1, true},     {0x048A, 0x04BE, 1, true},
    {0x04C0, 0x04C0, 15, false},    {0x04C1, 0x04CD, 1, true},     {0x04D0, 0x052E, 1, true},
    {0x0531, 0x0556, 48, false},    {0x1E00, 0x1E94, 1, true},     {0x1E9B, 0x1E9B, -58, false},
    {0x1E9E, 0x1E9E, -7615, false}, {0x1EA0, 0x1EFE, 1, true},     {0xFF21, 0xFF3A, 32, false},
};

// The code point of a valid UTF-8 sequence of the given length.
char32_t DecodeUtf8(std::string_view sequence) {
    // Goes through unsigned char because plain char may be signed: 0xC3 would otherwise widen to
    // 0xFFFFFFC3.
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[i])); };
    switch (sequence.size()) {
        case 1: return byte(0);
        // The lead byte gives its low five bits and the next byte six: C3 89 gives 3 << 6 | 9,
        // which is 0xC9.
        case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// Encodes c in the shortest form its value allows: 0xE9 becomes C3 A9. The length can differ from
// that of the letter before folding, as 0x017F takes two bytes and its folded form 0x73 one.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t FoldCodePoint(char32_t c) {
    for (const FoldRange& range : kFoldRanges) {
        // Stopping here relies on the table being in ascending order without overlaps, which a new
        // entry must keep. For 0x61 the first range is passed, the second begins above it, and the
        // letter is returned unchanged.
        if (c < range.first) break;
        if (c > range.last) continue;
        // An odd distance from first is a small letter already: 0x0101 is 1 above 0x0100 and
        // stays.
        if (range.alternating && (c - range.first) % 2 != 0) return c;
        return static_cast<char32_t>(static_cast<int>(c) + range.delta);
    }
    return c;
}

std::string FoldCase(std::string_view text) {
    std::string folded;
    // Enough for the whole result, since no entry in the table folds to a longer encoding.
    folded.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        // Dropping a single byte keeps the loop moving and lets a valid sequence right after a
        // stray byte still be recognised.
        if (length == 0) {
            folded += text.front();
            text.remove_prefix(1);
            continue;
        }
        AppendUtf8(FoldCodePoint(DecodeUtf8(text.substr(0, length))), folded);
        text.remove_prefix(length);
    }
    return folded;
}

}  // namespace tarvelin
