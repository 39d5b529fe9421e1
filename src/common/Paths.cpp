#include "common/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarvelin {

bool EndsWithSeparator(std::string_view path) {
    if (path.empty()) return false;
    const char last = path.back();
#ifdef _WIN32
    return last == '\\' || last == '/' || last == ':';
#else
    return last == '/';
#endif
}

std::string WithTrailingSeparator(std::string path) {
    if (!EndsWithSeparator(path)) path.push_back(kPathSeparator);
    return path;
}

std::string TemporaryFolder() {
#ifdef _WIN32
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::string(".") : folder.string();
#else
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? std::string(folder) : std::string("/tmp");
#endif
}

}  // namespace tarvelin
