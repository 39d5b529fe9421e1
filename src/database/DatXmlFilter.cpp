/*
 * Trims XML text with a state machine that takes one byte at a time: Pass feeds Step, which acts
 * on state_ and lets Emit append what is kept to out. Values, comments, instructions and
 * declarations go through helpers that share the counters, so these are set anew on entering such
 * a part. All state carries over between calls, so one object serves one text, fed in order. The
 * first tag or declaration over the bound sets faultLine_, and nothing more passes after that.
 */
#include "database/DatXmlFilter.h"

namespace tarvelin {

namespace {

// An entity or character reference longer than this is no reference that a DAT uses: past the kept
// bytes of a value, a reference is finished only up to here.
constexpr std::size_t kReferenceMax = 16;

}  // namespace

bool DatXmlFilter::Pass(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        // A fault is final, for later calls too; what was appended to out before it stays there.
        if (faultLine_ != 0) return false;
        Step(c, out);
        // Counted after the step, so a line feed that goes over the bound is reported on the line
        // it ends. Dropped line feeds count as well, which keeps the number that of the source
        // text.
        if (c == '\n') ++line_;
        // Shifted only after the step: inside Step recent_[0] is the byte before c, and a marker
        // split between two chunks is still recognised.
        recent_[2] = recent_[1];
        recent_[1] = recent_[0];
        recent_[0] = c;
    }
    return faultLine_ == 0;
}

void DatXmlFilter::Emit(char c, std::string& out) {
    out.push_back(c);
    lastPassed_ = c;
}

bool DatXmlFilter::CountMarkup() {
    // The 65536th byte still fits and the next one sets the fault. Callers emit before they count,
    // so that byte is already in out.
    if (++markupBytes_ <= kDatMarkupMax) return true;
    faultLine_ = line_;
    return false;
}

// Leaves markupBytes_ and brackets_ alone, so that a declaration resumes with its own count and
// depth after a comment inside it.
void DatXmlFilter::EnterPart(State state, State after) {
    state_ = state;
    after_ = after;
    kept_ = 0;
    partBytes_ = 0;
    dropped_ = false;
}

void DatXmlFilter::Step(char c, std::string& out) {
    switch (state_) {
        case State::Text:
            Emit(c, out);
            if (c == '<') state_ = State::Open;
            return;
        case State::Open:
            Emit(c, out);
            if (c == '!') {
                state_ = State::Bang;
            } else if (c == '?') {
                EnterPart(State::Pi, State::Text);
            } else {
                state_ = State::Tag;
                markupBytes_ = 2;
                if (c == '>') state_ = State::Text;
            }
            return;
        case State::Bang:
            if (c == '-') {
                Emit(c, out);
                state_ = State::BangDash;
            } else if (c == '[') {
                Emit(c, out);
                EnterPart(State::Cdata, State::Text);
            } else {
                state_ = State::Doctype;
                markupBytes_ = 2;
                brackets_ = 0;
                // In "<!D" the "D" is neither passed on nor counted yet; StepDoctype does both.
                StepDoctype(c, out);
            }
            return;
        case State::BangDash:
            Emit(c, out);
            if (c == '-') {
                EnterPart(State::Comment, State::Text);
            } else {
                state_ = State::Doctype;  // not well-formed: expat says so
                markupBytes_ = 3;
                brackets_ = 0;
            }
            return;
        case State::Tag:
            Emit(c, out);
            if (!CountMarkup()) return;
            if (c == '"' || c == '\'') {
                state_ = State::Value;
                quote_ = c;
                kept_ = 0;
                inReference_ = false;
            } else if (c == '>') {
                state_ = State::Text;
            }
            return;
        case State::Value: StepValue(c, out); return;
        case State::Comment:
            // partBytes_ does not include c yet. It is 0 at the ">" of "<!-->" and 1 in "<!--->",
            // so the opening dashes cannot double as closing ones; "<!---->" gives 2 and ends.
            StepKeptPart(c, c == '>' && recent_[0] == '-' && recent_[1] == '-' && partBytes_ >= 2, "-->", out);
            return;
        case State::Pi: StepKeptPart(c, c == '>' && recent_[0] == '?' && partBytes_ >= 1, "?>", out); return;
        case State::Cdata:
            Emit(c, out);
            if (c == '>' && recent_[0] == ']' && recent_[1] == ']' && partBytes_ >= 2) state_ = State::Text;
            ++partBytes_;
            return;
        case State::Doctype: StepDoctype(c, out); return;
        case State::DoctypeQuote:
            Emit(c, out);
            if (CountMarkup() && c == quote_) state_ = State::Doctype;
            return;
    }
}

void DatXmlFilter::StepValue(char c, std::string& out) {
    if (c == quote_) {
        Emit(c, out);
        if (CountMarkup()) state_ = State::Tag;
        return;
    }
    // Past the kept bytes only a reference already begun is finished, so that what is passed on
    // stays well-formed.
    const bool keep = kept_ < kDatValueKept || (inReference_ && referenceBytes_ < kReferenceMax);
    // With "&" as the 4096th byte, "amp;" still passes and the bytes after it are dropped. Dropped
    // bytes skip CountMarkup, so they use up none of the tag's bound.
    if (!keep) return;
    Emit(c, out);
    if (!CountMarkup()) return;
    ++kept_;
    if (c == '&') {
        inReference_ = true;
        referenceBytes_ = 0;
    } else if (inReference_) {
        inReference_ = c != ';';
        ++referenceBytes_;
    }
}

void DatXmlFilter::StepKeptPart(char c, bool ends, std::string_view end, std::string& out) {
    ++partBytes_;
    if (ends) {
        // With 4095 bytes before "-->", the first "-" is kept as the 4096th and the second is
        // dropped; the ">" then adds a space and the whole marker, giving "- -->".
        if (dropped_) {
            // The part's end marker went with the dropped bytes: it is passed on whole, apart from
            // what came before it (a "-" right before "-->" would make "--" inside a comment).
            if (lastPassed_ == end.front()) Emit(' ', out);
            for (const char e : end) Emit(e, out);
        } else {
            Emit(c, out);
        }
        state_ = after_;
        return;
    }
    if (kept_ < kDatValueKept) {
        Emit(c, out);
        ++kept_;
    } else {
        dropped_ = true;
    }
}

// A ">" ends the declaration only at depth 0: in "<!DOCTYPE a [<!ELEMENT b ANY>]>" the first one
// passes at depth 1. Quoted text is left to DoctypeQuote, so brackets and ">" in it have no
// effect.
void DatXmlFilter::StepDoctype(char c, std::string& out) {
    Emit(c, out);
    if (!CountMarkup()) return;
    if (c == '"' || c == '\'') {
        state_ = State::DoctypeQuote;
        quote_ = c;
    } else if (c == '[') {
        ++brackets_;
    } else if (c == ']') {
        if (brackets_ > 0) --brackets_;
    } else if (c == '>' && brackets_ == 0) {
        state_ = State::Text;
    } else if (c == '-' && recent_[0] == '-' && recent_[1] == '!' && recent_[2] == '<') {
        EnterPart(State::Comment, State::Doctype);
    } else if (c == '?' && recent_[0] == '<') {
        EnterPart(State::Pi, State::Doctype);
    }
}

}  // namespace tarvelin
