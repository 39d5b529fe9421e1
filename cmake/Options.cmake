# One interface target carries the language level, the warnings and the sanitizers for every target.
add_library(tarvelin_options INTERFACE)
target_compile_features(tarvelin_options INTERFACE cxx_std_20)
target_compile_options(tarvelin_options INTERFACE -Wall -Wextra -Wpedantic)
# Generated headers, such as common/Version.h.
target_include_directories(tarvelin_options INTERFACE ${CMAKE_BINARY_DIR}/generated)

# Debian's hardening, as dpkg-buildflags gives it: checked string and memory calls, a guard on the
# stack, and relocations read-only and bound at start. The sanitizers check more and clash with the
# checked calls, and an unoptimised build has none of them.
if(NOT TARVELIN_SANITIZE)
    target_compile_options(tarvelin_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>
                                                      -fstack-protector-strong -Wformat -Werror=format-security)
    if(NOT WIN32)
        target_link_options(tarvelin_options INTERFACE -Wl,-z,relro -Wl,-z,now)
    endif()
endif()

if(TARVELIN_SANITIZE)
    string(REPLACE ";" "," _sanitizers "${TARVELIN_SANITIZE}")
    target_compile_options(tarvelin_options INTERFACE -fsanitize=${_sanitizers} -fno-omit-frame-pointer
                                                      -fno-sanitize-recover=all)
    target_link_options(tarvelin_options INTERFACE -fsanitize=${_sanitizers})
endif()
