// Reads a text file a line at a time, holding one chunk and the line at hand rather than the whole
// file, so that a large file costs no more than its longest line. Lines come byte for byte: a NUL
// byte stays in them, and the line end each one had can be asked for.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarvelin {

class LineReader {
public:
    static constexpr std::size_t kDefaultChunk = 1 << 16;
    static constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);

    // Opens the regular file at path; a missing or unreadable one gives IsOpen() false.
    explicit LineReader(const std::string& path, std::size_t chunkSize = kDefaultChunk);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // True once a read failed part-way: what was read so far is not the whole file.
    bool Failed() const { return failed_; }

    // An LF ends a line, and a CR right before it belongs to that line end. With lone CRs on, a CR
    // that no LF follows ends a line too, as in files written with CR-only line ends.
    void SetLoneCrEndsLines(bool on) { loneCr_ = on; }

    // The next line without its line end (the last line counts even without one); false at the end
    // of the file. Only the first maxKept bytes are kept: the rest of a longer line is read past, and
    // LastLineCut() tells that it was.
    bool NextLine(std::string& line, std::size_t maxKept = kWholeLine);
    bool LastLineCut() const { return cut_; }
    // The line end of the last line read: "\r\n", "\n", "\r", or empty at the end of the file.
    std::string_view LastLineEnd() const { return lineEnd_; }
    // The bytes read so far, line ends included.
    unsigned long long Consumed() const { return consumed_; }

private:
    bool Fill();  // false at the end of the file or on a read error

    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t chunk_;
    unsigned long long consumed_ = 0;
    std::string_view lineEnd_;
    bool loneCr_ = false;
    bool cut_ = false;
    bool failed_ = false;
    bool atEnd_ = false;
};

// The line up to its first NUL byte, as the loaders read each line: text past a NUL was never seen.
inline std::string_view UpToNul(std::string_view line) { return line.substr(0, line.find('\0')); }

}  // namespace tarvelin
