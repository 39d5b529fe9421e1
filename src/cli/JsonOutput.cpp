#include "cli/JsonOutput.h"

#include "app/RomFilter.h"
#include "catalogue/RomIdentity.h"

namespace tarvelin {

namespace {

// The length of the valid UTF-8 sequence at text[pos], or 0 when the byte there does not start one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string JsonText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, pos);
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
        {"mapper", info.mapper},         {"status", JsonText(info.status)},
    };
}

nlohmann::ordered_json EntryJson(const RomEntry& entry) {
    return {
        {"fileName", JsonText(entry.fileName)},     {"fullName", JsonText(entry.fullName)},
        {"comment", JsonText(entry.comment)},       {"crc", CrcKeyText(entry.crc)},
        {"defaults", MenuInfoJson(entry.defaults)}, {"committed", MenuInfoJson(entry.committed)},
        {"current", MenuInfoJson(entry.current)},
    };
}

nlohmann::ordered_json MarksJson(const RomEntry& entry) {
    // Asked of the filter itself, so that the marks are the ones that --mark keeps.
    const auto has = [&](RomMark mark) { return RomFilter{{}, {mark}}.Keeps(entry); };
    return {
        {"bad", has(RomMark::Bad)},           {"incompatible", has(RomMark::Incompatible)},
        {"unknown", has(RomMark::Unknown)},   {"excluded", has(RomMark::Excluded)},
        {"overdump", has(RomMark::Overdump)}, {"small", has(RomMark::Small)},
    };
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
