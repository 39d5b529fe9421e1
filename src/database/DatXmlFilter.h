// Stands between a DAT's XML bytes and expat, which holds a whole tag, comment or declaration in
// memory until it ends and scans it again for every chunk that brings more of it: a name of 60 MB
// would cost its length many times over, and time in the square of it. The filter passes the text
// on a byte at a time and keeps only what a DAT can use of each part:
//   - an attribute value, its first kDatValueKept bytes (never cut inside an entity reference);
//   - a comment or a processing instruction, its first kDatValueKept bytes and its end;
//   - a tag or a declaration, at most kDatMarkupMax bytes in all: a longer one is an error.
// Text between tags and CDATA sections pass whole, as expat hands them on in pieces. The filter
// follows the bytes alone, so it reads the same in chunks of any size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelin {

// What a DAT value can need: the record keeps 494 bytes, and an entity reference such as "&amp;"
// spends five bytes of the file on one byte of the name.
inline constexpr std::size_t kDatValueKept = 4096;
inline constexpr std::size_t kDatMarkupMax = std::size_t{1} << 16;

class DatXmlFilter {
public:
    // Appends to out what passes of the next bytes of the text; false once a tag or declaration is
    // longer than kDatMarkupMax, and FaultLine() the line where it ends.
    bool Pass(std::string_view bytes, std::string& out);
    std::size_t FaultLine() const { return faultLine_; }

private:
    enum class State {
        Text,
        Open,      // after "<"
        Bang,      // after "<!"
        BangDash,  // after "<!-"
        Tag,       // a start or end tag, outside its values
        Value,     // an attribute value
        Comment,   // after "<!--", to "-->"
        Pi,        // after "<?", to "?>"
        Cdata,     // after "<![", to "]]>"
        Doctype,   // any other "<!", to its ">" outside quotes and brackets
        DoctypeQuote,
    };

    void Step(char c, std::string& out);
    void StepValue(char c, std::string& out);
    // A comment's or an instruction's byte; end is its end marker, which c completes when ends.
    void StepKeptPart(char c, bool ends, std::string_view end, std::string& out);
    void StepDoctype(char c, std::string& out);
    void Emit(char c, std::string& out);
    // Counts a byte of the tag or declaration at hand; false, with the fault's line set, past the bound.
    bool CountMarkup();
    void EnterPart(State state, State after);

    State state_ = State::Text;
    State after_ = State::Text;  // where a comment or an instruction goes back to
    char quote_ = 0;
    std::size_t kept_ = 0;         // of the value, comment or instruction at hand
    std::size_t partBytes_ = 0;    // all of its bytes, kept or not
    bool dropped_ = false;         // some of its bytes were not passed on
    std::size_t markupBytes_ = 0;  // of the tag or declaration at hand, its values included
    std::size_t referenceBytes_ = 0;
    bool inReference_ = false;  // within a value's "&...;"
    int brackets_ = 0;          // of a declaration's internal subset
    char recent_[3] = {};       // the last three bytes read, the latest first
    char lastPassed_ = 0;
    std::size_t line_ = 1;
    std::size_t faultLine_ = 0;
};

}  // namespace tarvelin
