#include "common/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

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

std::filesystem::path PathOf(std::string_view utf8) {
#ifdef _WIN32
    return std::filesystem::path(WideText(utf8));
#else
    return std::filesystem::path(utf8);
#endif
}

std::string TextOf(const std::filesystem::path& path) {
#ifdef _WIN32
    return Utf8Text(path.native());
#else
    return path.native();
#endif
}

#ifdef _WIN32
std::wstring WideText(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string Utf8Text(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                          nullptr);
    return text;
}
#endif

std::string TemporaryFolder() {
#ifdef _WIN32
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::string(".") : TextOf(folder);
#else
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? std::string(folder) : std::string("/tmp");
#endif
}

}  // namespace tarvelin
