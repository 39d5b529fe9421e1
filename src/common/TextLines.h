// Reads the program's text files: a CR LF pair and a lone LF both end a line, so files move between
// Windows and Linux installs unchanged.
#pragma once

#include <cstddef>
#include <string>

namespace tarvelin {

class TextLines {
public:
    // Reads the whole file; a missing or unreadable file gives IsOpen() false.
    explicit TextLines(const std::string& path);

    bool IsOpen() const { return open_; }

    // The next whole line without its line end (the last line counts even without one).
    bool NextLine(std::string& line);

private:
    std::string text_;
    std::size_t pos_ = 0;
    bool open_ = false;
};

// The CR LF line end that every file the program writes uses, on every platform.
inline constexpr const char* kLineEnd = "\r\n";

}  // namespace tarvelin
