// Reads the program's text files a line at a time: a CR LF pair and a lone LF both end a line, so
// files move between Windows and Linux installs unchanged. Read as the custom database is, a file
// whose first line ends with a lone CR (as old Mac editors wrote) has CR-only line ends throughout,
// and a UTF-8 byte-order mark before the first line is no part of it. A line's text ends at a NUL
// byte. What is read is bounded by the limits that the file's format gives, however large the file:
// past them the reading stops, and Cut() says that the file held more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvelin {

class LineReader;

struct TextLimits {
    std::size_t maxLines = SIZE_MAX;
    uint64_t maxBytes = UINT64_MAX;  // of the file, line ends included
    bool asCustomDatabase = false;   // CR-only files and a byte-order mark, as above
};

class TextLines {
public:
    // A missing or unreadable file gives IsOpen() false.
    explicit TextLines(const std::string& path, TextLimits limits = {});
    ~TextLines();

    bool IsOpen() const;

    // The next line without its line end (the last line counts even without one); false at the end
    // of the file, or of what the limits let through.
    bool NextLine(std::string& line);
    // True once a limit stopped the reading, or a read failed: the file is not all there was.
    bool Cut() const { return cut_; }

private:
    std::unique_ptr<LineReader> reader_;
    TextLimits limits_;
    std::size_t lines_ = 0;
    bool first_ = true;
    bool cut_ = false;
};

// The CR LF line end that every file the program writes uses, on every platform.
inline constexpr const char* kLineEnd = "\r\n";

}  // namespace tarvelin
