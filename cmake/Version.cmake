# The one version of the program is the project's: it is generated into common/Version.h for the code,
# and readme.txt, which users read, must state the same one.
set(_patch_letter "")
if(PROJECT_VERSION_PATCH GREATER 26)
    message(FATAL_ERROR "The caption writes the patch level as a letter: ${PROJECT_VERSION_PATCH} is past z.")
elseif(PROJECT_VERSION_PATCH GREATER 0)
    math(EXPR _letter_code "96 + ${PROJECT_VERSION_PATCH}")
    string(ASCII ${_letter_code} _patch_letter)
endif()
set(TARVELIN_CAPTION_VERSION "v${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${_patch_letter}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/common/Version.h @ONLY)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/readme.txt)
file(STRINGS ${PROJECT_SOURCE_DIR}/readme.txt _readme_version REGEX "^Version ")
if(NOT _readme_version STREQUAL "Version ${PROJECT_VERSION}")
    if(_readme_version)
        set(_readme_says "says \"${_readme_version}\"")
    else()
        set(_readme_says "has no line \"Version ...\"")
    endif()
    message(FATAL_ERROR "readme.txt ${_readme_says}, but the project's version is ${PROJECT_VERSION}. Give "
                        "readme.txt the one line \"Version ${PROJECT_VERSION}\", or change the version in "
                        "project() of the top CMakeLists.txt.")
endif()
