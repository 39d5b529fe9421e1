// The captions of a vocabulary of the core, kept in a table of app/ beside the core's own table: one
// caption row for each core row, in the same order, each holding the core row's key. InStep checks it
// when the program is built, so a core row added without its caption stops the build.
//
//     constexpr auto keyOf = [](const auto& row) { return Key(row.key); };
//     static_assert(InStep(kOptionSettings, kOptionCaptions, keyOf));
//     CaptionRowOf(kOptionCaptions, option, keyOf).label  // the options dialog's box for option
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelin {

// True when captions has a row for each row of rows, in the same order, keyOf giving both the same key.
template <typename Rows, typename Captions, typename KeyOf>
consteval bool InStep(const Rows& rows, const Captions& captions, KeyOf keyOf) {
    if (rows.size() != captions.size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!(keyOf(rows[i]) == keyOf(captions[i]))) return false;
    return true;
}

// The caption row whose key is the key of row; the tables being in step, there is one.
template <typename Captions, typename Row, typename KeyOf>
constexpr const typename Captions::value_type& CaptionRowOf(const Captions& captions, const Row& row, KeyOf keyOf) {
    for (const auto& caption : captions)
        if (keyOf(caption) == keyOf(row)) return caption;
    return captions.front();
}

// A key of text: a null one is no key.
constexpr std::string_view Key(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace tarvelin
