// Path joining and the platform's separator; the program joins file names directly onto directories
// that end with their separator.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelin {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The longest path the settings hold (a 260-byte field with its terminator).
inline constexpr std::size_t kPathMax = 259;

bool EndsWithSeparator(std::string_view path);
std::string WithTrailingSeparator(std::string path);

// Paths are UTF-8 text inside the program. Where one meets std::filesystem, these convert it: on
// Windows a path built from a std::string would read it in another encoding.
std::filesystem::path PathOf(std::string_view utf8);
std::string TextOf(const std::filesystem::path& path);

#ifdef _WIN32
// The system's UTF-16 form of a UTF-8 text, and back (for the wide calls of Windows).
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);
#endif

// The folder for temporary files: $TMPDIR, or /tmp when it is unset or empty (as POSIX has it; an
// empty one is no folder at all).
std::string TemporaryFolder();

}  // namespace tarvelin
