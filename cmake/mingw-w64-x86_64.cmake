# Cross-building for 64-bit Windows on Debian with mingw-w64 (posix threads, for std::thread).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#       -DTARVELIN_WINDOWS_PREFIX=PREFIX   # the libraries cross-built by scripts/windows.sh
#       -DTARVELIN_WINDOWS_QT_PREFIX=QT    # and Qt, for the window
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARVELIN_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TARVELIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVELIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVELIN_MINGW_TRIPLE}-windres)

# Libraries and headers come from mingw's root and from the prefix of the cross-built libraries;
# programs are the build machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${TARVELIN_MINGW_TRIPLE})
if(TARVELIN_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TARVELIN_WINDOWS_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${TARVELIN_WINDOWS_PREFIX})
endif()
# Qt for Windows, static, for the window; its host tools are the build machine's (QT_HOST_PATH).
if(TARVELIN_WINDOWS_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TARVELIN_WINDOWS_QT_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${TARVELIN_WINDOWS_QT_PREFIX})
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVELIN_WINDOWS_PREFIX TARVELIN_WINDOWS_QT_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
