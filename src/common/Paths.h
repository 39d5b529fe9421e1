// Path joining and the platform's separator; the program joins file names directly onto directories
// that end with their separator.
#pragma once

#include <cstddef>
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

// The folder for temporary files: $TMPDIR, or /tmp when it is unset or empty (as POSIX has it; an
// empty one is no folder at all).
std::string TemporaryFolder();

}  // namespace tarvelin
