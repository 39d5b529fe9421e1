# What `cmake --install` puts where, and the Debian package that CPack makes of it
# (scripts/package.sh): the two programs, stripped, with their man pages, the bash completion, the
# desktop entry, the icons, the AppStream metainfo, readme.txt and the licence.
include(GNUInstallDirs)

# Installs a man page that the build makes, compressed as Debian keeps man pages.
function(tarvelin_install_man_page page)
    find_program(TARVELIN_GZIP gzip REQUIRED)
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VENDOR "the Tarvelin developers")
set(CPACK_PACKAGE_CONTACT "the Tarvelin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build a Game Boy Advance menu ROM from a folder of NES ROMs")
set(CPACK_PACKAGE_DESCRIPTION "\
Tarvelin writes one file that a GBA flash cart runs: a NES emulator image for the GBA, an optional \
splash screen and every chosen NES ROM of a folder behind a menu. It names the ROMs by their CRC-32 \
from a database of known ROMs, and lets you rename, flag, exclude and reorder them. It comes as a \
window, tarvelin-gui, and a command line, tarvelin.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Without debug information: the build's own binaries keep it for the debugger.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; Qt's platform plugins are loaded at run
# time, so the window would not start without the package that holds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# On a Wayland desktop the window runs natively with this, and through XWayland without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
