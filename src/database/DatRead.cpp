// Reading a DAT in chunks: Logiqx XML through expat behind DatXmlFilter, the clrmamepro text form
// through a tokenizer that holds one chunk and the word at hand. Each ROM row is cut down to what the
// import keeps and handed on as soon as it is complete, so that memory follows neither the file nor
// the number of its rows.
#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "common/FileProbe.h"
#include "common/Texts.h"
#include "common/Utf8.h"
#include "database/DatImport.h"
#include "database/DatXmlFilter.h"
#include "database/MainDatabase.h"

namespace tarvelin {

namespace {

// ---- where the bytes come from ----

class DatSource {
public:
    virtual ~DatSource() = default;
    // Up to size bytes into to; 0 at the end or on a read error.
    virtual std::size_t Read(char* to, std::size_t size) = 0;
    // Back to the first byte; false when that failed.
    virtual bool Rewind() = 0;
};

class TextSource final : public DatSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::size_t Read(char* to, std::size_t size) override {
        const std::size_t got = std::min(size, text_.size() - pos_);
        std::copy_n(text_.data() + pos_, got, to);
        pos_ += got;
        return got;
    }
    bool Rewind() override {
        pos_ = 0;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

class FileSource final : public DatSource {
public:
    FileSource(std::FILE* file, const DatProgress& progress)
        : file_(file), length_(OpenFileLength(file).value_or(0)), progress_(progress) {}
    ~FileSource() override { std::fclose(file_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t Read(char* to, std::size_t size) override {
        if (stopped_) return 0;
        const std::size_t got = std::fread(to, 1, size, file_);
        read_ += got;
        // A stop reads as the end of the file; the caller is told by Stopped().
        if (progress_ && length_ > 0 &&
            !progress_(static_cast<int>(std::min<uint64_t>(read_, length_) * 100 / length_))) {
            stopped_ = true;
            return 0;
        }
        return got;
    }
    bool Rewind() override {
        read_ = 0;
        return std::fseek(file_, 0, SEEK_SET) == 0;
    }
    bool Failed() const { return std::ferror(file_) != 0; }
    bool Stopped() const { return stopped_; }

private:
    std::FILE* file_;
    uint64_t length_;
    uint64_t read_ = 0;
    const DatProgress& progress_;
    bool stopped_ = false;
};

// The source's bytes one at a time, through a buffer of one chunk.
class ByteStream {
public:
    ByteStream(DatSource& source, std::size_t chunkSize) : source_(source), buffer_(chunkSize, '\0') {}
    // The next byte, or -1 at the end.
    int Peek() {
        if (pos_ == size_) {
            size_ = source_.Read(buffer_.data(), buffer_.size());
            pos_ = 0;
            if (size_ == 0) return -1;
        }
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    void Skip() { ++pos_; }

private:
    DatSource& source_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
};

// ---- the rows as they are read ----

DatFaultAt FaultAt(DatFault kind, uint64_t line = 0, uint64_t limit = 0, std::string text = {}) {
    return {kind, line, limit, std::move(text)};
}

struct RawDat {
    RawDat(DatRowSink& rowSink, bool headerlessSet) : sink(rowSink), forcedHeaderless(headerlessSet) {}

    DatRowSink& sink;
    DatFaultAt fault;
    std::string name;  // like every value, kept to kDatValueKept bytes
    std::string description;
    bool skipsHeader = false;  // the DAT names a header-skip rule
    bool sawSet = false;       // a header or at least one game: the text is a DAT at all
    // The set is taken as headerless from the first row on: it said so after rows that it makes
    // headerless, and the DAT is being read again.
    bool forcedHeaderless;
    // A row went to the sink as headered that the set's rule would have made headerless.
    bool rowBeforeRule = false;

    bool SetHeaderless() {
        if (forcedHeaderless || skipsHeader) return true;
        if (namesChanged_) mentions_ = MentionsHeaderless(name) || MentionsHeaderless(description);
        namesChanged_ = false;
        return mentions_;
    }
    // Sets the set's name or description, or appends character data to it.
    void Set(std::string& field, std::string text) {
        field = std::move(text);
        namesChanged_ = true;
    }
    void Append(std::string& field, std::string_view text) {
        if (field.size() < kDatValueKept) field.append(text.substr(0, kDatValueKept - field.size()));
        namesChanged_ = true;
    }

private:
    static bool MentionsHeaderless(std::string_view text) {
        return FoldAscii(text).find("headerless") != std::string::npos;
    }
    bool namesChanged_ = true;
    bool mentions_ = false;
};

// Eight lower-case digits for one to eight hexadecimal digits; empty for anything else.
std::string CrcKey(std::string_view text) {
    text = TrimmedBlanks(text, kSpacesAndTabs);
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

// A ROM row as the DAT gives it, to the sink. size is -1 when the DAT gives none.
void AddRow(RawDat& dat, std::string_view gameName, std::string_view romName, int64_t size, std::string_view crc) {
    DatRow row;
    const bool markedByName = EqualsFolded(ExtensionOf(romName), ".unh");
    const bool carriesHeader = size >= 0 && size % 1024 == 16;
    const bool setHeaderless = dat.SetHeaderless();
    row.headerless = (setHeaderless || markedByName) && !carriesHeader;
    if (!setHeaderless && !markedByName && !carriesHeader) dat.rowBeforeRule = true;
    row.crcKey = CrcKey(crc);
    row.name = DatRecordName(!gameName.empty() ? gameName : romName.substr(0, romName.rfind('.')));
    dat.sink.Row(row);
}

DatInfo Finish(const RawDat& raw) {
    DatInfo dat;
    if (raw.fault.kind != DatFault::None) {
        dat.fault = raw.fault;
        return dat;
    }
    if (!raw.sawSet) {
        dat.fault.kind = DatFault::NoHeaderOrGames;
        return dat;
    }
    dat.readable = true;
    dat.name = DatRecordName(raw.name.empty() ? raw.description : raw.name);
    return dat;
}

// ---- Logiqx XML, through expat ----

// A DAT nests three deep (datafile, game, rom); each open element costs expat memory.
constexpr std::size_t kMaxXmlDepth = 32;

struct XmlState {
    explicit XmlState(RawDat& raw) : dat(raw) {}
    RawDat& dat;
    XML_Parser parser = nullptr;
    std::size_t depth = 0;        // of the open elements, the root counting 1
    bool headerOpen = false;      // the open element below the root is "header"
    std::string* text = nullptr;  // where character data goes, when it is wanted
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
    const std::size_t depth = state.depth;  // of the element that starts
    if (depth >= kMaxXmlDepth) {
        state.dat.fault = FaultAt(DatFault::XmlNestedTooDeeply, XML_GetCurrentLineNumber(state.parser), kMaxXmlDepth);
        XML_StopParser(state.parser, XML_FALSE);
        return;
    }
    const bool inHeader = depth == 2 && state.headerOpen;
    if (depth == 1) state.headerOpen = name == "header";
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
        const char* romName = Attribute(attributes, "name");
        const char* size = Attribute(attributes, "size");
        const char* crc = Attribute(attributes, "crc");
        AddRow(state.dat, state.gameName, romName ? romName : "", size ? SizeValue(size) : -1, crc ? crc : "");
    }
    ++state.depth;
}

void XMLCALL XmlEnd(void* user, const XML_Char*) {
    auto& state = *static_cast<XmlState*>(user);
    state.text = nullptr;
    if (state.depth == 2) state.inGame = false;
    --state.depth;
}

void XMLCALL XmlText(void* user, const XML_Char* text, int length) {
    auto& state = *static_cast<XmlState*>(user);
    if (state.text) state.dat.Append(*state.text, std::string_view(text, static_cast<std::size_t>(length)));
}

void ParseXml(DatSource& source, std::size_t chunkSize, RawDat& dat) {
    XmlState state(dat);
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    if (!parser) {
        dat.fault.kind = DatFault::OutOfMemory;
        return;
    }
    state.parser = parser.get();
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), XmlStart, XmlEnd);
    XML_SetCharacterDataHandler(parser.get(), XmlText);
    DatXmlFilter filter;
    std::string read(std::min<std::size_t>(chunkSize, INT_MAX / 4), '\0');
    std::string passed;
    for (;;) {
        const std::size_t got = source.Read(read.data(), read.size());
        passed.clear();
        if (!filter.Pass(std::string_view(read.data(), got), passed)) {
            dat.fault = FaultAt(DatFault::XmlMarkupTooLong, filter.FaultLine(), kDatMarkupMax);
            return;
        }
        if (XML_Parse(parser.get(), passed.data(), static_cast<int>(passed.size()), got == 0) != XML_STATUS_OK) {
            if (dat.fault.kind == DatFault::None)
                dat.fault = FaultAt(DatFault::XmlError, XML_GetCurrentLineNumber(parser.get()), 0,
                                    XML_ErrorString(XML_GetErrorCode(parser.get())));
            return;
        }
        if (got == 0) return;
    }
}

// ---- the clrmamepro text form: `word ( key value key ( ... ) ... )` ----

class TextDatReader {
public:
    TextDatReader(DatSource& source, std::size_t chunkSize, RawDat& dat) : in_(source, chunkSize), dat_(dat) {}

    // The whole text as one block without parentheses; false with fault set when it is malformed.
    bool ReadAll(DatFaultAt& fault) {
        Values top;
        return ReadItems(Block::Top, 0, top, fault);
    }

    void Skip(std::size_t bytes) {
        for (; bytes > 0 && in_.Peek() >= 0; --bytes) in_.Skip();
    }

private:
    static constexpr int kMaxDepth = 8;  // a DAT nests two deep; more is not a DAT
    // The ROMs of a game are held until its name is known; a DAT names a game before its ROMs, and
    // has a handful of ROMs to a game.
    static constexpr std::size_t kMaxRomsBeforeName = 4096;

    enum class Kind { Open, Close, Word, End };
    // The blocks whose values make rows or name the set; every other block is only checked.
    enum class Block { Top, SetHeader, Game, Rom, Other };

    struct Rom {
        std::string name;
        int64_t size = -1;
        std::string crc;
    };
    // The first plain value of each key that the block's kind uses, and a game's ROMs while its name
    // is not known.
    struct Values {
        std::optional<std::string> name, description, header, size, crc;
        std::vector<Rom> roms;
    };

    static Block ChildOf(Block parent, std::string_view key) {
        if (parent == Block::Top && key == "clrmamepro") return Block::SetHeader;
        if (parent == Block::Top && (key == "game" || key == "machine" || key == "resource")) return Block::Game;
        if (parent == Block::Game && key == "rom") return Block::Rom;
        return Block::Other;
    }

    static void Keep(Block block, const std::string& key, std::string& value, Values& values) {
        std::optional<std::string>* slot = nullptr;
        if (key == "name" && (block == Block::SetHeader || block == Block::Game || block == Block::Rom))
            slot = &values.name;
        else if (key == "description" && block == Block::SetHeader)
            slot = &values.description;
        else if (key == "header" && block == Block::SetHeader)
            slot = &values.header;
        else if (key == "size" && block == Block::Rom)
            slot = &values.size;
        else if (key == "crc" && block == Block::Rom)
            slot = &values.crc;
        if (slot && !*slot) *slot = std::move(value);
    }

    // False, with fault set, when a game holds too many ROMs before its name.
    bool Close(Block child, Values& values, Values& childValues, DatFaultAt& fault) {
        if (child == Block::SetHeader) {
            dat_.sawSet = true;
            if (childValues.name) dat_.Set(dat_.name, std::move(*childValues.name));
            if (childValues.description) dat_.Set(dat_.description, std::move(*childValues.description));
            if (childValues.header && !childValues.header->empty()) dat_.skipsHeader = true;
        } else if (child == Block::Game) {
            dat_.sawSet = true;
            const std::string_view gameName = childValues.name ? std::string_view(*childValues.name) : "";
            for (const Rom& rom : childValues.roms) AddRow(dat_, gameName, rom.name, rom.size, rom.crc);
        } else if (child == Block::Rom) {
            Rom rom;
            if (childValues.name) rom.name = std::move(*childValues.name);
            if (childValues.size) rom.size = SizeValue(*childValues.size);
            if (childValues.crc) rom.crc = std::move(*childValues.crc);
            if (values.name) {
                // The ROMs before the name first, in their order.
                for (const Rom& held : values.roms) AddRow(dat_, *values.name, held.name, held.size, held.crc);
                values.roms.clear();
                AddRow(dat_, *values.name, rom.name, rom.size, rom.crc);
            } else if (values.roms.size() < kMaxRomsBeforeName) {
                values.roms.push_back(std::move(rom));
            } else {
                fault = FaultAt(DatFault::RomsBeforeName, line_, kMaxRomsBeforeName);
                return false;
            }
        }
        return true;
    }

    Kind Next(std::string& word, DatFaultAt& fault) {
        int c;
        for (; (c = in_.Peek()) >= 0 && c <= ' '; in_.Skip())
            if (c == '\n') ++line_;
        if (c < 0) return Kind::End;
        if (c == '(') return in_.Skip(), Kind::Open;
        if (c == ')') return in_.Skip(), Kind::Close;
        word.clear();
        if (c == '"') {
            in_.Skip();
            std::size_t lines = 0;
            for (;;) {
                c = in_.Peek();
                if (c < 0) {
                    fault = FaultAt(DatFault::UnclosedQuote, line_);
                    return Kind::End;
                }
                in_.Skip();
                if (c == '"') break;
                if (c == '\n') ++lines;
                if (word.size() < kDatValueKept) word.push_back(static_cast<char>(c));
            }
            line_ += lines;
            return Kind::Word;
        }
        for (; (c = in_.Peek()) > ' ' && c != '(' && c != ')'; in_.Skip())
            if (word.size() < kDatValueKept) word.push_back(static_cast<char>(c));
        return Kind::Word;
    }

    // Items up to the closing parenthesis (depth > 0) or the end of the text (depth 0).
    bool ReadItems(Block block, int depth, Values& values, DatFaultAt& fault) {
        std::string key;
        std::string value;
        for (;;) {
            const Kind kind = Next(key, fault);
            if (fault.kind != DatFault::None) return false;
            if (kind == Kind::End) {
                if (depth == 0) return true;
                fault = FaultAt(DatFault::BlockNotClosed);
                return false;
            }
            if (kind == Kind::Close) {
                if (depth > 0) return true;
                fault = FaultAt(DatFault::UnbalancedClose, line_);
                return false;
            }
            if (kind == Kind::Open) {
                fault = FaultAt(DatFault::OpenWithoutName, line_);
                return false;
            }
            const Kind after = Next(value, fault);
            if (fault.kind != DatFault::None) return false;
            if (after == Kind::Open) {
                if (depth + 1 > kMaxDepth) {
                    fault = FaultAt(DatFault::BlocksNestedTooDeeply, line_);
                    return false;
                }
                const Block child = ChildOf(block, key);
                Values childValues;
                if (!ReadItems(child, depth + 1, childValues, fault)) return false;
                if (!Close(child, values, childValues, fault)) return false;
            } else if (after == Kind::Word) {
                Keep(block, key, value, values);
            } else {
                fault = after == Kind::End ? FaultAt(DatFault::NoValueAtEnd, 0, 0, key)
                                           : FaultAt(DatFault::NoValue, line_, 0, key);
                return false;
            }
        }
    }

    ByteStream in_;
    RawDat& dat_;
    std::size_t line_ = 1;
};

// XML when the source starts with "<" (behind a byte-order mark and blanks), else the clrmamepro
// text form; the source is read up to its first other byte to tell which.
struct DatForm {
    bool xml = false;
    bool byteOrderMark = false;
};

DatForm TellForm(DatSource& source, std::size_t chunkSize) {
    DatForm form;
    ByteStream in(source, chunkSize);
    std::string head;
    for (int c; head.size() < kUtf8ByteOrderMark.size() && (c = in.Peek()) >= 0; in.Skip())
        head.push_back(static_cast<char>(c));
    const auto isBlank = [](int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    form.byteOrderMark = head == kUtf8ByteOrderMark;
    int first = -1;
    if (!form.byteOrderMark) {
        for (const char c : head) {
            if (!isBlank(c)) {
                first = static_cast<unsigned char>(c);
                break;
            }
        }
    }
    if (first < 0)
        for (; (first = in.Peek()) >= 0 && isBlank(first);) in.Skip();
    form.xml = first == '<';
    return form;
}

// Reads the DAT from the source, handing its rows to sink. A set that calls itself headerless only
// after rows of its own is read once more, its rows all headerless, after sink.Restart().
std::optional<DatInfo> ReadFrom(DatSource& source, std::size_t chunkSize, DatRowSink& sink) {
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    const DatForm form = TellForm(source, chunkSize);
    for (bool headerlessSet = false;; headerlessSet = true) {
        if (!source.Rewind()) return std::nullopt;
        RawDat dat(sink, headerlessSet);
        if (form.xml) {
            ParseXml(source, chunkSize, dat);
        } else {
            TextDatReader reader(source, chunkSize, dat);
            if (form.byteOrderMark) reader.Skip(kUtf8ByteOrderMark.size());
            reader.ReadAll(dat.fault);
        }
        if (headerlessSet || dat.fault.kind != DatFault::None || !dat.rowBeforeRule || !dat.SetHeaderless())
            return Finish(dat);
        sink.Restart();
    }
}

// Keeps every row, for ParseDat and the tests.
class RowList final : public DatRowSink {
public:
    explicit RowList(std::vector<DatRow>& rows) : rows_(rows) {}
    void Row(const DatRow& row) override { rows_.push_back(row); }
    void Restart() override { rows_.clear(); }

private:
    std::vector<DatRow>& rows_;
};

// The rows of a DAT that could be read; one that could not has none.
Dat WithRows(DatInfo info, std::vector<DatRow> rows) {
    Dat dat;
    static_cast<DatInfo&>(dat) = std::move(info);
    if (dat.readable) dat.rows = std::move(rows);
    return dat;
}

}  // namespace

std::string DatRecordName(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '|' || byte < 0x20 || byte == 0x7F) c = ' ';
    }
    if (name.size() > kMainNameMax) {
        name.resize(Utf8CutLength(name, kMainNameMax));
    }
    return name;
}

Dat ParseDat(std::string_view text, std::size_t chunkSize) {
    TextSource source(text);
    std::vector<DatRow> rows;
    RowList list(rows);
    DatInfo info = *ReadFrom(source, chunkSize, list);
    return WithRows(std::move(info), std::move(rows));
}

std::optional<DatInfo> ReadDatFile(const std::string& path, DatRowSink& sink, std::size_t chunkSize,
                                   const DatProgress& progress) {
    std::FILE* file = OpenRegularFileForReading(path);
    if (!file) return std::nullopt;
    FileSource source(file, progress);
    std::optional<DatInfo> dat = ReadFrom(source, chunkSize, sink);
    if (source.Failed() || source.Stopped()) return std::nullopt;
    return dat;
}

std::optional<Dat> ReadDatFile(const std::string& path, std::size_t chunkSize, const DatProgress& progress) {
    std::vector<DatRow> rows;
    RowList list(rows);
    std::optional<DatInfo> info = ReadDatFile(path, list, chunkSize, progress);
    if (!info) return std::nullopt;
    return WithRows(std::move(*info), std::move(rows));
}

}  // namespace tarvelin
