#include "database/DatImport.h"

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "common/FileProbe.h"
#include "common/ReplacingFile.h"
#include "common/TextLines.h"
#include "common/Texts.h"
#include "database/MainDatabase.h"

namespace tarvelin {

namespace {

// A ROM row as the DAT gives it, before the header rule is applied.
struct RawRow {
    std::string gameName;
    std::string romName;
    int64_t size = -1;  // -1 when the DAT gives none
    std::string crc;
};

struct RawDat {
    std::string error;
    std::string name;
    std::string description;
    bool skipsHeader = false;  // the DAT names a header-skip rule
    bool sawSet = false;       // a header or at least one game: the text is a DAT at all
    std::vector<RawRow> rows;
};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Eight lower-case digits for one to eight hexadecimal digits; empty for anything else.
std::string CrcKey(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 8 || !std::all_of(text.begin(), text.end(), IsHexDigit)) return {};
    return std::string(8 - text.size(), '0') + FoldAscii(text);
}

int64_t SizeValue(std::string_view text) {
    if (text.empty() || text.size() > 15) return -1;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The name as a record line can hold it: "|" would end the field and a line break the record, so each
// of them and every other control character becomes a blank; a longer name is cut to what the loader
// keeps, never inside a UTF-8 sequence.
std::string RecordName(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '|' || byte < 0x20 || byte == 0x7F) c = ' ';
    }
    if (name.size() > kMainNameMax) {
        std::size_t cut = kMainNameMax;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

bool MentionsHeaderless(std::string_view text) { return FoldAscii(text).find("headerless") != std::string::npos; }

Dat Finish(RawDat raw) {
    Dat dat;
    if (!raw.error.empty()) {
        dat.error = raw.error;
        return dat;
    }
    if (!raw.sawSet) {
        dat.error = "no DAT header and no games found";
        return dat;
    }
    dat.readable = true;
    dat.name = RecordName(raw.name.empty() ? raw.description : raw.name);
    const bool setHeaderless = raw.skipsHeader || MentionsHeaderless(raw.name) || MentionsHeaderless(raw.description);
    for (const RawRow& row : raw.rows) {
        DatRow out;
        const bool unheadered = EqualsFolded(ExtensionOf(row.romName), ".unh");
        const bool carriesHeader = row.size >= 0 && row.size % 1024 == 16;
        out.headerless = (setHeaderless || unheadered) && !carriesHeader;
        out.crcKey = CrcKey(row.crc);
        if (!row.gameName.empty()) {
            out.name = RecordName(row.gameName);
        } else {
            const auto dot = row.romName.rfind('.');
            out.name = RecordName(std::string_view(row.romName).substr(0, dot));
        }
        dat.rows.push_back(std::move(out));
    }
    return dat;
}

// ---- Logiqx XML, through expat ----

struct XmlState {
    RawDat dat;
    std::vector<std::string> path;  // the open elements, the root first
    std::string* text = nullptr;    // where character data goes, when it is wanted
    std::string gameName;
    bool inGame = false;
};

const char* Attribute(const XML_Char** attributes, const char* name) {
    for (int i = 0; attributes[i]; i += 2)
        if (std::string_view(attributes[i]) == name) return attributes[i + 1];
    return nullptr;
}

void XMLCALL XmlStart(void* user, const XML_Char* element, const XML_Char** attributes) {
    auto& state = *static_cast<XmlState*>(user);
    const std::string_view name(element);
    const std::size_t depth = state.path.size();  // of the element that starts
    const bool inHeader = depth == 2 && state.path[1] == "header";
    if (depth == 1 && name == "header") state.dat.sawSet = true;
    if (inHeader && name == "name") state.text = &state.dat.name;
    if (inHeader && name == "description") state.text = &state.dat.description;
    if (inHeader && name == "clrmamepro") {
        const char* header = Attribute(attributes, "header");
        if (header && *header) state.dat.skipsHeader = true;
    }
    if (depth == 1 && (name == "game" || name == "machine")) {
        state.dat.sawSet = true;
        state.inGame = true;
        const char* gameName = Attribute(attributes, "name");
        state.gameName = gameName ? gameName : "";
    }
    if (depth == 2 && state.inGame && name == "rom") {
        RawRow row;
        row.gameName = state.gameName;
        if (const char* romName = Attribute(attributes, "name")) row.romName = romName;
        if (const char* size = Attribute(attributes, "size")) row.size = SizeValue(size);
        if (const char* crc = Attribute(attributes, "crc")) row.crc = crc;
        state.dat.rows.push_back(std::move(row));
    }
    state.path.emplace_back(name);
}

void XMLCALL XmlEnd(void* user, const XML_Char*) {
    auto& state = *static_cast<XmlState*>(user);
    state.text = nullptr;
    if (state.path.size() == 2) state.inGame = false;
    state.path.pop_back();
}

void XMLCALL XmlText(void* user, const XML_Char* text, int length) {
    auto& state = *static_cast<XmlState*>(user);
    if (state.text) state.text->append(text, static_cast<std::size_t>(length));
}

RawDat ParseXml(std::string_view text) {
    XmlState state;
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
    if (!parser) {
        state.dat.error = "out of memory";
        return state.dat;
    }
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), XmlStart, XmlEnd);
    XML_SetCharacterDataHandler(parser.get(), XmlText);
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t at = 0;
    bool ok = true;
    do {
        const std::size_t length = std::min(kChunk, text.size() - at);
        const bool last = at + length == text.size();
        ok = XML_Parse(parser.get(), text.data() + at, static_cast<int>(length), last) == XML_STATUS_OK;
        at += length;
        if (last) break;
    } while (ok);
    if (!ok) {
        char error[160];
        std::snprintf(error, sizeof error, "XML error at line %lu: %s",
                      static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())),
                      XML_ErrorString(XML_GetErrorCode(parser.get())));
        state.dat.error = error;
        return state.dat;
    }
    return state.dat;
}

// ---- the clrmamepro text form: `word ( key value key ( ... ) ... )` ----

struct TextNode {
    struct Item {
        std::string key;
        std::string value;               // for a plain value
        std::unique_ptr<TextNode> block;  // for a parenthesised block
    };
    std::vector<Item> items;

    const std::string* Value(std::string_view key) const {
        for (const Item& item : items)
            if (!item.block && item.key == key) return &item.value;
        return nullptr;
    }
};

class TextReader {
public:
    explicit TextReader(std::string_view text) : text_(text) {}

    // The whole file as one block without parentheses; false with error set when it is malformed.
    bool ReadAll(TextNode& top, std::string& error) { return ReadItems(top, 0, error); }

private:
    static constexpr int kMaxDepth = 8;  // a DAT nests two deep; more is not a DAT

    enum class Kind { Open, Close, Word, End };

    Kind Next(std::string& word, std::string& error) {
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        if (pos_ >= text_.size()) return Kind::End;
        const char c = text_[pos_];
        if (c == '(') return ++pos_, Kind::Open;
        if (c == ')') return ++pos_, Kind::Close;
        if (c == '"') {
            const auto close = text_.find('"', pos_ + 1);
            if (close == std::string_view::npos) {
                error = "unclosed quote at line " + std::to_string(line_);
                return Kind::End;
            }
            word.assign(text_.substr(pos_ + 1, close - pos_ - 1));
            line_ += static_cast<int>(std::count(word.begin(), word.end(), '\n'));
            pos_ = close + 1;
            return Kind::Word;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ' && text_[pos_] != '(' &&
               text_[pos_] != ')')
            ++pos_;
        word.assign(text_.substr(start, pos_ - start));
        return Kind::Word;
    }

    // Items up to the closing parenthesis (depth > 0) or the end of the text (depth 0).
    bool ReadItems(TextNode& node, int depth, std::string& error) {
        std::string key;
        std::string value;
        for (;;) {
            const Kind kind = Next(key, error);
            if (!error.empty()) return false;
            if (kind == Kind::End) {
                if (depth == 0) return true;
                error = "a block is not closed at the end of the file";
                return false;
            }
            if (kind == Kind::Close) {
                if (depth > 0) return true;
                error = "unbalanced \")\" at line " + std::to_string(line_);
                return false;
            }
            if (kind == Kind::Open) {
                error = "\"(\" without a name at line " + std::to_string(line_);
                return false;
            }
            TextNode::Item item;
            item.key = key;
            const Kind after = Next(value, error);
            if (!error.empty()) return false;
            if (after == Kind::Open) {
                if (depth + 1 > kMaxDepth) {
                    error = "blocks nested too deeply at line " + std::to_string(line_);
                    return false;
                }
                item.block = std::make_unique<TextNode>();
                if (!ReadItems(*item.block, depth + 1, error)) return false;
            } else if (after == Kind::Word) {
                item.value = value;
            } else {
                error = after == Kind::End ? "\"" + key + "\" has no value at the end of the file"
                                           : "\"" + key + "\" has no value at line " + std::to_string(line_);
                return false;
            }
            node.items.push_back(std::move(item));
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

RawDat ParseClrMamePro(std::string_view text) {
    RawDat dat;
    TextNode top;
    std::string error;
    if (!TextReader(text).ReadAll(top, error)) {
        dat.error = error;
        return dat;
    }
    for (const TextNode::Item& item : top.items) {
        if (!item.block) continue;
        const TextNode& block = *item.block;
        if (item.key == "clrmamepro") {
            dat.sawSet = true;
            if (const std::string* name = block.Value("name")) dat.name = *name;
            if (const std::string* description = block.Value("description")) dat.description = *description;
            if (const std::string* header = block.Value("header"); header && !header->empty()) dat.skipsHeader = true;
        } else if (item.key == "game" || item.key == "machine" || item.key == "resource") {
            dat.sawSet = true;
            const std::string* gameName = block.Value("name");
            for (const TextNode::Item& rom : block.items) {
                if (rom.key != "rom" || !rom.block) continue;
                RawRow row;
                if (gameName) row.gameName = *gameName;
                if (const std::string* name = rom.block->Value("name")) row.romName = *name;
                if (const std::string* size = rom.block->Value("size")) row.size = SizeValue(*size);
                if (const std::string* crc = rom.block->Value("crc")) row.crc = *crc;
                dat.rows.push_back(std::move(row));
            }
        }
    }
    return dat;
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

Dat ParseDat(std::string_view text) {
    std::string_view body = text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    const auto first = body.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && body[first] == '<') return Finish(ParseXml(text));
    return Finish(ParseClrMamePro(body));
}

DatImportResult ImportDat(const std::string& datPath, const std::string& databasePath) {
    DatImportResult result;
    const auto datText = ReadWholeFile(datPath);
    if (!datText) {
        result.error = "Cannot read the DAT file " + datPath;
        return result;
    }
    const Dat dat = ParseDat(*datText);
    if (!dat.readable) {
        result.error = datPath + " is not a DAT file that can be read (" + dat.error + ")";
        return result;
    }

    // The existing file, line by line: a missing file is a new database, one that exists but cannot be
    // read is never replaced.
    std::vector<std::string> lines;
    std::unordered_set<std::string> known;
    std::size_t recordLines = 0;
    std::error_code fsError;
    const bool exists = std::filesystem::exists(databasePath, fsError);
    if (exists) {
        TextLines file(databasePath);
        if (!file.IsOpen()) {
            result.error = "Cannot read the database file " + databasePath;
            return result;
        }
        std::string line;
        bool markerSeen = false;
        while (file.NextLine(line)) {
            if (markerSeen) {
                known.insert(ParseMainRecordLine(line).crcText);
                ++recordLines;
            } else {
                markerSeen = line == kMainDatabaseMarker;
            }
            lines.push_back(line);
        }
        if (!markerSeen) {
            result.error = databasePath + " is not a main database: it has no line \"" +
                           std::string(kMainDatabaseMarker) + "\"";
            return result;
        }
    } else {
        result.created = true;
        // A line break in the DAT's path would split the line, and a piece might read as the marker.
        lines.push_back("Tarvelin main database, imported from " + (dat.name.empty() ? RecordName(datPath) : dat.name));
        lines.push_back("One known ROM a line: crc|name|flags|follow (comment)");
        lines.push_back(kMainDatabaseMarker);
    }

    DatImportCounts& counts = result.counts;
    std::unordered_set<std::string> seen;
    for (const DatRow& row : dat.rows) {
        if (row.crcKey.empty()) {
            ++counts.noCrc;
        } else if (!row.headerless) {
            ++counts.headered;
        } else if (!seen.insert(row.crcKey).second) {
            ++counts.duplicates;
        } else if (known.count(row.crcKey)) {
            ++counts.kept;
        } else if (recordLines >= static_cast<std::size_t>(kMaxDatabaseRecords)) {
            ++counts.overLimit;
        } else {
            lines.push_back(row.crcKey + "|" + row.name + "|0|0");
            ++recordLines;
            ++counts.added;
        }
    }
    result.ok = true;
    if (counts.added == 0) return result;

    ReplacingFile out(databasePath);
    if (!out.Open()) {
        result.ok = false;
        result.error = "Cannot write the database file " + databasePath;
        return result;
    }
    for (const std::string& line : lines) {
        out.Write(line);
        out.Write(kLineEnd);
    }
    if (!out.Commit()) {
        result.ok = false;
        result.error = "Cannot write the database file " + databasePath;
        return result;
    }
    result.written = true;
    return result;
}

std::string DatImportSummary(const DatImportResult& result, const std::string& databasePath) {
    const DatImportCounts& counts = result.counts;
    std::string text;
    if (result.written) {
        text = (result.created ? "Created " + databasePath + " with " : "Added ") + Plural(counts.added, "ROM", "ROMs");
        if (!result.created) text += " to " + databasePath;
    } else {
        text = "Nothing to add: " + databasePath + (result.created ? " was not created" : " is unchanged");
    }
    text += ", kept " + std::to_string(counts.kept) + ", skipped " + std::to_string(counts.Skipped());
    std::vector<std::string> reasons;
    if (counts.headered) reasons.push_back(std::to_string(counts.headered) + " headered");
    if (counts.duplicates) reasons.push_back(Plural(counts.duplicates, "duplicate", "duplicates"));
    if (counts.noCrc) reasons.push_back(std::to_string(counts.noCrc) + " without a CRC");
    if (counts.overLimit)
        reasons.push_back(std::to_string(counts.overLimit) + " past the " + std::to_string(kMaxDatabaseRecords) +
                          "-record limit");
    if (!reasons.empty()) {
        text += " (";
        for (std::size_t i = 0; i < reasons.size(); ++i) text += (i ? ", " : "") + reasons[i];
        text += ")";
    }
    return text + ".";
}

}  // namespace tarvelin
