# The Windows build (cross-built with mingw-w64, cmake/mingw-w64-x86_64.cmake): one static executable
# with no DLL beside it, from the static libraries of TARVELIN_WINDOWS_PREFIX (scripts/windows.sh).
# The window links the static Qt of TARVELIN_WINDOWS_QT_PREFIX (scripts/windows-qt.sh builds it); its
# host tools (moc, rcc, uic) are the build machine's, of the same version.
if(TARVELIN_GUI AND NOT TARVELIN_WINDOWS_QT_PREFIX)
    message(FATAL_ERROR "The window for Windows needs Qt built for it: configure with "
                        "-DTARVELIN_WINDOWS_QT_PREFIX=PREFIX (scripts/windows.sh), or with -DTARVELIN_GUI=OFF.")
endif()
enable_language(RC)
# Static libraries only, also where an import library of a DLL lies beside them (mingw's zlib).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
target_link_options(tarvelin_options INTERFACE -static -static-libgcc -static-libstdc++)
# The stack guard and the checked calls are mingw's libssp, which the link must name too.
target_link_options(tarvelin_options INTERFACE -fstack-protector-strong)
# Windows 10 and later; the headers declare nothing newer than that.
target_compile_definitions(tarvelin_options INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE
                                                      NOMINMAX WIN32_LEAN_AND_MEAN
                                                      _POSIX_THREAD_SAFE_FUNCTIONS)  # localtime_r

# The static libraries' headers would otherwise declare their functions as imported from a DLL, and
# a static libarchive does not bring the libraries that it uses.
function(tarvelin_windows_static_libraries)
    set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
    find_library(_zstd zstd REQUIRED)
    find_library(_bz2 bz2 REQUIRED)
    find_library(_lzma lzma REQUIRED)
    set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${_zstd} ${_bz2} ${_lzma}
                                                                                        ZLIB::ZLIB bcrypt)
    set_property(TARGET EXPAT::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
endfunction()

# Tests and the discovery of their cases run the cross-built programs under Wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
endif()
