// The catalogue as JSON for `tarvelin list --json` and `tarvelin rom --json`. Names come from the file
// system and the databases in whatever bytes they hold: valid UTF-8 passes through, and every other
// byte becomes the character U+00XX of the same value, so the output is always valid JSON.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

// text with each byte that is not part of a valid UTF-8 sequence replaced by U+00XX.
std::string JsonText(std::string_view text);

// {"title", "size", "flags", "follow", "excluded", "country", "mapper", "status"}
nlohmann::ordered_json MenuInfoJson(const RomMenuInfo& info);

// {"fileName", "fullName", "comment", "crc", "defaults", "committed", "current"}
nlohmann::ordered_json EntryJson(const RomEntry& entry);

// The list's marks that the entry carries, as the filter sees them: each mark of kListMarks under its
// jsonName ({"bad", "incompatible", "unknown", "excluded", "overdump", "small"}).
nlohmann::ordered_json MarksJson(const RomEntry& entry);

// EntryJson with the entry's selector number, "line", and its "marks".
nlohmann::ordered_json ListEntryJson(const RomEntry& entry, int line);

// Two-blank indented, UTF-8 kept as it is.
std::string DumpJson(const nlohmann::ordered_json& json);

}  // namespace tarvelin
