/*
 * Produces JSON either piece by piece through JsonWriter or from a finished tree through DumpJson.
 * The caller of JsonWriter gives keys, values and brackets in document order; a stack of open
 * levels decides where a comma is due and how deep to indent, and a flag set by Key keeps the next
 * value on its key's line. Text gathers in a buffer that goes to the stream when a bracket closes
 * on a full one, in Finish and in the destructor. WriteEntryJson lays out one ROM on top of this,
 * passing names through JsonText first.
 */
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
            // Only one byte is consumed, so a valid sequence that starts right after it is still
            // found.
            const auto value = static_cast<unsigned char>(text[pos++]);
            // The two-byte UTF-8 form of the byte's value: 0xE9 gives 0xC3 and 0xA9, which is
            // U+00E9.
            out.push_back(static_cast<char>(0xC0 | (value >> 6)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        }
    }
    return out;
}

namespace {

// 65536 bytes. Close alone compares the buffer with it, so the buffer can grow past it between two
// closing brackets.
constexpr std::size_t kFlushAt = std::size_t{1} << 16;

void WriteMenuInfoJson(JsonWriter& out, const RomMenuInfo& info) {
    out.BeginObject();
    out.Key("title").String(JsonText(info.title));
    out.Key("size").Number(info.size);
    out.Key("flags").Number(info.flags);
    out.Key("follow").Number(info.follow);
    out.Key("excluded").Number(info.excluded);
    out.Key("country").String(JsonText(info.country));
    out.Key("mapper").Number(info.mapper);
    out.Key("status").String(JsonText(DumpStatusText(info.status)));
    out.EndObject();
}

}  // namespace

// Needs an open object, since it reads the innermost level. The value must be the next thing
// written, as the flag set here takes away its comma and line break.
JsonWriter& JsonWriter::Key(std::string_view key) {
    Level& level = levels_.back();
    if (!level.empty) buffer_ += ',';
    level.empty = false;
    buffer_ += '\n';
    buffer_.append(2 * levels_.size(), ' ');
    Quoted(key);
    buffer_ += ": ";
    afterKey_ = true;
    return *this;
}

// A value after a key stays on that line, and the document's outermost value needs no lead-in.
// What remains is an array element, which gets its own line and a comma unless it is the first.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) buffer_ += ',';
    level.empty = false;
    buffer_ += '\n';
    buffer_.append(2 * levels_.size(), ' ');
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    buffer_ += bracket;
    // Pushed after BeforeValue, because the comma and indent before the bracket belong to the
    // enclosing level.
    levels_.push_back({});
}

void JsonWriter::Close(char bracket) {
    // Read before the level is popped; afterwards the stack's size is the indent of the closing
    // bracket. An empty container stays on one line, as {} or [].
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) {
        buffer_ += '\n';
        buffer_.append(2 * levels_.size(), ' ');
    }
    buffer_ += bracket;
    if (buffer_.size() >= kFlushAt) Flush();
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Quoted(std::string_view text) {
    buffer_ += '"';
    for (const char c : text) {
        switch (c) {
            case '"': buffer_ += "\\\""; break;
            case '\\': buffer_ += "\\\\"; break;
            case '\b': buffer_ += "\\b"; break;
            case '\f': buffer_ += "\\f"; break;
            case '\n': buffer_ += "\\n"; break;
            case '\r': buffer_ += "\\r"; break;
            case '\t': buffer_ += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    buffer_ += escaped;
                } else {
                    buffer_ += c;
                }
        }
    }
    buffer_ += '"';
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    Quoted(text);
}

void JsonWriter::Number(int64_t value) {
    BeforeValue();
    buffer_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    buffer_ += value ? "true" : "false";
}

void JsonWriter::Finish() {
    buffer_ += '\n';
    Flush();
}

void JsonWriter::Flush() {
    // A failed write shows in the stream's error state, which the program's end looks at.
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
}

void WriteEntryJson(JsonWriter& out, const RomEntry& entry, std::optional<int> line) {
    out.BeginObject();
    out.Key("fileName").String(JsonText(entry.fileName));
    out.Key("fullName").String(JsonText(entry.fullName));
    out.Key("comment").String(JsonText(entry.comment));
    out.Key("crc").String(CrcKeyText(entry.crc));
    out.Key("defaults");
    WriteMenuInfoJson(out, entry.defaults);
    out.Key("committed");
    WriteMenuInfoJson(out, entry.committed);
    out.Key("current");
    WriteMenuInfoJson(out, entry.current);
    // Only a patched ROM has it, so the entries of every other ROM stay as they were.
    if (!entry.patchFile.empty()) out.Key("patch").String(JsonText(entry.patchFile));
    if (line) {
        out.Key("line").Number(*line);
        // Asked of the filter itself, so that the marks are the ones that --mark keeps.
        out.Key("marks").BeginObject();
        // Each filter has no text and a single mark, so its answer is about that mark alone.
        for (const ListMark& mark : kListMarks) out.Key(mark.jsonName).Bool(RomFilter{{}, {mark.mark}}.Keeps(entry));
        out.EndObject();
    }
    out.EndObject();
}

std::string DumpJson(const nlohmann::ordered_json& json) {
    // Every text went through JsonText, so nothing is left for the error handler to replace.
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tarvelin
