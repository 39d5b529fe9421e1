// The catalogue as JSON for `tarvelin list --json` and `tarvelin rom --json`. Names come from the file
// system and the databases in whatever bytes they hold: valid UTF-8 passes through, and every other
// byte becomes the character U+00XX of the same value, so the output is always valid JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

// text with each byte that is not part of a valid UTF-8 sequence replaced by U+00XX.
std::string JsonText(std::string_view text);

// Writes JSON as it goes, laid out exactly as DumpJson lays out the same document: two-blank
// indents, ": " after a key, only what JSON must escape escaped. A list of thousands of ROMs then
// costs no tree of values. The texts given must be valid UTF-8 (JsonText makes them so).
//
//   JsonWriter out(stdout);
//   out.BeginObject();
//   out.Key("count").Number(3);
//   out.EndObject();
//   out.Finish();
class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : out_(out) {}
    ~JsonWriter() { Flush(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // The key of the object's next member, whose value follows.
    JsonWriter& Key(std::string_view key);
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void String(std::string_view text);
    void Number(int64_t value);
    void Bool(bool value);
    // The line end after the document, and everything written out.
    void Finish();

private:
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);
    void Quoted(std::string_view text);
    void Flush();

    struct Level {
        bool empty = true;
    };
    std::FILE* out_;
    std::string buffer_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

// {"fileName", "fullName", "comment", "crc", "defaults", "committed", "current"}, each menu
// information as {"title", "size", "flags", "follow", "excluded", "country", "mapper", "status"}, and
// "patch" after them for a patched ROM;
// with a line, also the entry's selector number, "line", and the list's marks that it carries, as the
// filter sees them, each mark of kListMarks under its jsonName ("marks": {"bad", "incompatible", ...}).
void WriteEntryJson(JsonWriter& out, const RomEntry& entry, std::optional<int> line = std::nullopt);

// Two-blank indented, UTF-8 kept as it is.
std::string DumpJson(const nlohmann::ordered_json& json);

}  // namespace tarvelin
