/*
 * Wraps the system's terminal, encoding and null-device calls behind one interface for Windows and
 * POSIX. The functions do not depend on each other, but a change to the standard streams holds for
 * the whole process.
 */
#include "common/Console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tarvelin {

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return ::_isatty(::_fileno(stream)) != 0;
#else
    return ::isatty(::fileno(stream)) == 1;
#endif
}

void PrepareConsoleOutput() {
#ifdef _WIN32
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleCP(CP_UTF8);
#endif
}

bool SilenceStandardOutput() {
    // Text printed so far still goes to the old destination.
    std::fflush(stdout);
#ifdef _WIN32
    return std::freopen("NUL", "wb", stdout) != nullptr;
#else
    return std::freopen("/dev/null", "w", stdout) != nullptr;
#endif
}

}  // namespace tarvelin
