# The one version of the program is the project's: it is generated into common/Version.h for the code,
# and readme.txt, which users read, must state the same one.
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
