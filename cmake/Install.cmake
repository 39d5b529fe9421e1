# What `cmake --install` puts where, and the Debian package that CPack makes of it
# (scripts/package.sh): the two programs, stripped, with their man pages, the bash completion, the
# desktop entry, the icons, the AppStream metainfo, readme.txt, the licence and the changelog.
include(GNUInstallDirs)
find_program(TARVELIN_GZIP gzip REQUIRED)

# Installs a man page that the build makes, compressed as Debian keeps man pages.
function(tarvelin_install_man_page page)
    get_filename_component(_name ${page} NAME)
    add_custom_command(OUTPUT ${page}.gz COMMAND ${TARVELIN_GZIP} -9 -n -k -f ${page} DEPENDS ${page} VERBATIM)
    add_custom_target(${_name}_gz ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The about box looks for readme.txt here, beside the executable's share/ (gui/AboutDialog.h).
set(TARVELIN_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvelin)
install(FILES ${PROJECT_SOURCE_DIR}/readme.txt DESTINATION ${TARVELIN_DOC_DIR})
# Debian's place for the licence of a package.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${TARVELIN_DOC_DIR} RENAME copyright)
# The package's changelog, a native package's: its entry names the project's version, so that a new
# version cannot be packaged without one. The date is the release's, so that builds give equal files.
set(TARVELIN_MAINTAINER "Tarvelin developers <maintainers@tarvelin.example.org>")
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz COMMAND ${TARVELIN_GZIP} -9 -n -k -f ${CMAKE_BINARY_DIR}/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/changelog VERBATIM)
add_custom_target(tarvelin_changelog_gz ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${TARVELIN_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VENDOR "the Tarvelin developers")
set(CPACK_PACKAGE_CONTACT "${TARVELIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARVELIN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build a Game Boy Advance menu ROM from a folder of NES ROMs")
# The extended description in lines that fit 80 columns with the blank that starts each.
set(CPACK_PACKAGE_DESCRIPTION "\
Tarvelin writes one file that a GBA flash cart runs: a NES emulator image for
the GBA, an optional splash screen and every chosen NES ROM of a folder behind
a menu. It names the ROMs by their CRC-32 from a database of known ROMs, and
lets you rename, flag, exclude and reorder them. It comes as a window,
tarvelin-gui, and a command line, tarvelin.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Without debug information: the build's own binaries keep it for the debugger.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A tool that makes files for a game console, not a game.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; Qt's platform plugins are loaded at run
# time, so the window would not start without the package that holds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# On a Wayland desktop the window runs natively with this, and through XWayland without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
