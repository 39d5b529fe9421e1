# The one version of the program is the project's: it is generated into common/Version.h for the code
# and into the package's changelog, and readme.txt and README.md, which users read, must state the
# same one on a line that begins "Version ".
set(_patch_letter "")
if(PROJECT_VERSION_PATCH GREATER 26)
    message(FATAL_ERROR "The caption writes the patch level as a letter: ${PROJECT_VERSION_PATCH} is past z.")
elseif(PROJECT_VERSION_PATCH GREATER 0)
    math(EXPR _letter_code "96 + ${PROJECT_VERSION_PATCH}")
    string(ASCII ${_letter_code} _patch_letter)
endif()
set(TARVELIN_CAPTION_VERSION "v${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${_patch_letter}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/common/Version.h @ONLY)

foreach(_document readme.txt README.md)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${_document})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${_document} _stated REGEX "^Version [^ :]+")
    if(_stated)
        list(GET _stated 0 _stated)
        string(REGEX MATCH "^Version [^ :]+" _stated "${_stated}")
    endif()
    if(NOT _stated STREQUAL "Version ${PROJECT_VERSION}")
        if(_stated)
            set(_says "says \"${_stated}\"")
        else()
            set(_says "has no line \"Version ...\"")
        endif()
        message(FATAL_ERROR "${_document} ${_says}, but the project's version is ${PROJECT_VERSION}. Begin a line "
                            "of ${_document} with \"Version ${PROJECT_VERSION}\", or change the version in "
                            "project() of the top CMakeLists.txt.")
    endif()
endforeach()
