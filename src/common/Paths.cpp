/*
 * Tests for and adds the separator that a directory needs before a file name is appended.
 */
#include "common/Paths.h"

namespace tarvelin {

bool EndsWithSeparator(std::string_view path) {
    if (path.empty()) return false;
    const char last = path.back();
#ifdef _WIN32
    // A bare drive such as "C:" counts as ended, so no backslash turns it into the drive's root.
    return last == '\\' || last == '/' || last == ':';
#else
    return last == '/';
#endif
}

std::string WithTrailingSeparator(std::string path) {
    if (!EndsWithSeparator(path)) path.push_back(kPathSeparator);
    return path;
}

}  // namespace tarvelin
