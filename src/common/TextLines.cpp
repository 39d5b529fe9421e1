#include "common/TextLines.h"

#include "common/FileProbe.h"

#include <utility>

namespace tarvelin {

TextLines::TextLines(const std::string& path) {
    if (auto text = ReadWholeFile(path)) {
        text_ = std::move(*text);
        open_ = true;
    }
}

bool TextLines::NextLine(std::string& line) {
    line.clear();
    if (pos_ >= text_.size()) return false;
    const auto end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string::npos ? text_.size() : end;
    line.assign(text_, pos_, stop - pos_);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    if (!line.empty() && line.back() == '\r' && end != std::string::npos) line.pop_back();
    const auto nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return true;
}

}  // namespace tarvelin
