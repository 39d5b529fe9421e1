#include "cli/JsonOutput.h"

#include "app/RomFilter.h"
#include "catalogue/RomIdentity.h"
#include "common/Utf8.h"

namespace tarvelin {

std::string JsonText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8SequenceLength(text.substr(pos));
        if (length > 0) {
            out.append(text.substr(pos, length));
            pos += length;
        } else {
            const auto value = static_cast<unsigned char>(text[pos++]);
            out.push_back(static_cast<char>(0xC0 | (value >> 6)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        }
    }
    return out;
}

nlohmann::ordered_json MenuInfoJson(const RomMenuInfo& info) {
    return {
        {"title", JsonText(info.title)}, {"size", info.size},
        {"flags", info.flags},           {"follow", info.follow},
        {"excluded", info.excluded},     {"country", JsonText(info.country)},
        {"mapper", info.mapper},         {"status", JsonText(DumpStatusText(info.status))},
    };
}

nlohmann::ordered_json EntryJson(const RomEntry& entry) {
    nlohmann::ordered_json json = {
        {"fileName", JsonText(entry.fileName)},     {"fullName", JsonText(entry.fullName)},
        {"comment", JsonText(entry.comment)},       {"crc", CrcKeyText(entry.crc)},
        {"defaults", MenuInfoJson(entry.defaults)}, {"committed", MenuInfoJson(entry.committed)},
        {"current", MenuInfoJson(entry.current)},
    };
    // Only a patched ROM has it, so the entries of every other ROM stay as they were.
    if (!entry.patchFile.empty()) json["patch"] = JsonText(entry.patchFile);
    return json;
}

nlohmann::ordered_json MarksJson(const RomEntry& entry) {
    // Asked of the filter itself, so that the marks are the ones that --mark keeps.
    nlohmann::ordered_json marks = nlohmann::ordered_json::object();
    for (const ListMark& mark : kListMarks) marks[mark.jsonName] = RomFilter{{}, {mark.mark}}.Keeps(entry);
    return marks;
}

nlohmann::ordered_json ListEntryJson(const RomEntry& entry, int line) {
    nlohmann::ordered_json json = EntryJson(entry);
    json["line"] = line;
    json["marks"] = MarksJson(entry);
    return json;
}

std::string DumpJson(const nlohmann::ordered_json& json) {
    // Every text went through JsonText, so nothing is left for the error handler to replace.
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tarvelin
