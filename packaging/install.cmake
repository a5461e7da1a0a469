# Installing Tarnvel like a desktop program, to any prefix (cmake --install
# BUILD --prefix DIR), and the Debian package (cpack -G DEB in BUILD).

set(packaging ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS tarnvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS manual RUNTIME DESTINATION ${TARNVEL_HELPER_INSTALL_DIR})
# The manual with its pictures, as the build places it beside the program.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${TARNVEL_MANUAL_INSTALL_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/shell/icons/ DESTINATION ${TARNVEL_MANUAL_INSTALL_DIR}/icons)

configure_file(${packaging}/tarnvel.desktop.in ${CMAKE_BINARY_DIR}/packaging/${TARNVEL_APP_ID}.desktop @ONLY)
configure_file(${packaging}/tarnvel.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${TARNVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TARNVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TARNVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/src/shell/icons/window.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TARNVEL_APP_ID}.svg)

# The man page, compressed as Debian keeps them.
configure_file(${packaging}/tarnvel.1.in ${CMAKE_BINARY_DIR}/packaging/tarnvel.1 @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/tarnvel.1.gz
  COMMAND ${GZIP_PROGRAM} -9nf -k ${CMAKE_BINARY_DIR}/packaging/tarnvel.1
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/tarnvel.1
  COMMENT "Compressing the man page")
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/tarnvel.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tarnvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Where Debian looks for a package's copyright.
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarnvel)

# ---- the Debian package ----
set(CPACK_PACKAGE_NAME tarnvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarnvel")
set(CPACK_PACKAGE_CONTACT "Tarnvel developers <developers@tarnvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen-grab utility: the whole screen or an area")
set(CPACK_PACKAGE_DESCRIPTION "Tarnvel grabs the whole screen, or an area picked through a floating
see-through frame, shows the grab in its window to move, stretch, zoom,
turn and mirror, and saves it as PNG, JPEG or BMP, copies it to the
clipboard or prints it. It also grabs straight to a file from a script.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries' packages also hold the plugins Qt loads (the X11 platform in
# libqt6gui6, the SVG icons in libqt6svg6), so the libraries found are enough.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARNVEL_WEB_ADDRESS}")
include(CPack)
