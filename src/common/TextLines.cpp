/*
 * Hands out a file's lines through a LineReader while holding lines and bytes to the limits.
 * NextLine tests the line limit, then keeps no more bytes than the byte limit leaves, and last
 * strips what is no part of the text. Once cut_ is set, every later call returns false.
 */
#include "common/TextLines.h"

#include <string_view>

#include "common/LineReader.h"
#include "common/Texts.h"

namespace tarvelin {

TextLines::TextLines(const std::string& path, TextLimits limits)
    : reader_(std::make_unique<LineReader>(path)), limits_(limits) {
    // Until the first line end is read, a lone CR counts as one.
    reader_->SetLoneCrEndsLines(limits_.asCustomDatabase);
}

TextLines::~TextLines() = default;

bool TextLines::IsOpen() const { return reader_->IsOpen(); }

bool TextLines::NextLine(std::string& line) {
    line.clear();
    if (cut_ || !reader_->IsOpen()) return false;
    if (lines_ >= limits_.maxLines) {
        // One more line, if there is one, is what the limit left out.
        cut_ = reader_->NextLine(line, 0);
        line.clear();
        return false;
    }
    const uint64_t left = limits_.maxBytes - std::min<uint64_t>(limits_.maxBytes, reader_->Consumed());
    const bool read = reader_->NextLine(line, left < LineReader::kWholeLine ? static_cast<std::size_t>(left)
                                                                            : LineReader::kWholeLine);
    // A line that crosses the byte limit is dropped whole: with maxBytes 10, one that takes
    // Consumed from 8 to 13 is not returned.
    if (reader_->Failed() || (read && reader_->Consumed() > limits_.maxBytes)) {
        cut_ = true;
        line.clear();
        return false;
    }
    if (!read) return false;
    if (first_ && limits_.asCustomDatabase) {
        first_ = false;
        reader_->SetLoneCrEndsLines(reader_->LastLineEnd() == "\r");
        if (std::string_view(line).starts_with(kUtf8ByteOrderMark)) line.erase(0, kUtf8ByteOrderMark.size());
    }
    ++lines_;
    line.resize(UpToNul(line).size());
    return true;
}

}  // namespace tarvelin
