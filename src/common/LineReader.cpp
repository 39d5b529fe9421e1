/*
 * Hands out lines from a buffer that holds one chunk: NextLine scans on from pos_, and Fill
 * replaces a used-up chunk with the next, so a line may be gathered over several. Each call resets
 * the cut flag and the line end, which describe that call alone. The end of the file and a read
 * error both stop the filling for good.
 */
#include "common/LineReader.h"

#include <algorithm>
#include <cstring>

#include "common/FileProbe.h"

namespace tarvelin {

LineReader::LineReader(const std::string& path, std::size_t chunkSize)
    : file_(OpenRegularFileForReading(path)), chunk_(std::max<std::size_t>(chunkSize, 1)) {}

LineReader::~LineReader() {
    if (file_) std::fclose(file_);
}

// Overwrites the buffer, so it may be called only once pos_ has reached its end.
bool LineReader::Fill() {
    if (!file_ || atEnd_) return false;
    buffer_.resize(chunk_);
    const std::size_t got = std::fread(buffer_.data(), 1, chunk_, file_);
    buffer_.resize(got);
    pos_ = 0;
    if (got > 0) return true;
    atEnd_ = true;
    failed_ = std::ferror(file_) != 0;
    return false;
}

bool LineReader::NextLine(std::string& line, std::size_t maxKept) {
    line.clear();
    cut_ = false;
    lineEnd_ = {};
    if (pos_ == buffer_.size() && !Fill()) return false;
    // One byte over the limit is kept, so that the CR of a CR LF can still be taken off.
    const std::size_t keep = maxKept == kWholeLine ? kWholeLine : maxKept + 1;
    std::size_t length = 0;  // the line's bytes so far, its line end left out
    char last = 0;
    while (pos_ < buffer_.size() || Fill()) {
        const char* start = buffer_.data() + pos_;
        const char* end = buffer_.data() + buffer_.size();
        const char* stop = loneCr_ ? std::find_if(start, end, [](char c) { return c == '\n' || c == '\r'; })
                                   : static_cast<const char*>(std::memchr(start, '\n', end - start));
        if (!stop) stop = end;
        const auto taken = static_cast<std::size_t>(stop - start);
        if (line.size() < keep) line.append(start, std::min(taken, keep - line.size()));
        if (taken > 0) last = stop[-1];
        length += taken;
        pos_ += taken;
        consumed_ += taken;
        if (stop == end) continue;
        ++pos_;
        ++consumed_;
        if (*stop == '\n') {
            lineEnd_ = "\n";
            // The CR may have come in an earlier chunk or lie past the kept bytes, so last
            // remembers it. For "ab\r\n" with maxKept 2, three bytes are kept, length drops to 2
            // and the line is "ab", not cut.
            if (length > 0 && last == '\r') {
                --length;
                lineEnd_ = "\r\n";
            }
        } else {
            lineEnd_ = "\r";
            // The LF may be the first byte of the next chunk, hence the Fill before looking.
            if ((pos_ < buffer_.size() || Fill()) && buffer_[pos_] == '\n') {
                ++pos_;
                ++consumed_;
                lineEnd_ = "\r\n";
            }
        }
        break;
    }
    if (line.size() > length) line.resize(length);
    cut_ = length > maxKept;
    if (cut_) line.resize(maxKept);
    return true;
}

}  // namespace tarvelin
