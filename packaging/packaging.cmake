# Installation (cmake --install) and the Debian package (cpack -G DEB).
# Linux only: on Windows the program folder is laid out by hand (README).
if(NOT UNIX OR APPLE)
  return()
endif()

include(GNUInstallDirs)

# Where the package puts the shared files (the man page names it).
set(VK_SHARE_DIR "/usr/${CMAKE_INSTALL_DATADIR}/vkinventur")
set(VK_DATA_DIR "${CMAKE_INSTALL_DATADIR}")
set(VK_RELEASE_DATE "2026-12-13")
set(VK_CHANGELOG_DATE "Sun, 13 Dec 2026 12:00:00 +0000")
set(_pkg "${CMAKE_SOURCE_DIR}/packaging")
set(_gen "${CMAKE_BINARY_DIR}/packaging")

install(TARGETS VkInventur vkdemodb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${_pkg}/vkinventur-demo.in ${_gen}/vkinventur-demo @ONLY)
install(PROGRAMS ${_gen}/vkinventur-demo DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/Hilfe/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vkinventur/Hilfe)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/REPORT/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vkinventur/REPORT)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/SQL/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vkinventur/SQL)

install(FILES ${_pkg}/vkinventur.desktop ${_pkg}/vkinventur-demo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/vkinventur.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The man pages: VkInventur(1) from the program's own --help, compressed as
# Debian wants them (gzip -9n: no name, no time stamp).
find_program(VK_GZIP gzip)
set(_man "${_gen}/VkInventur.1")
add_custom_command(
  OUTPUT ${_man}.gz
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:VkInventur> -DTEMPLATE=${_pkg}/VkInventur.1.in
          -DOUTPUT=${_man} -DVERSION=${PROJECT_VERSION} -DDATE=${VK_RELEASE_DATE}
          -DSHARE_DIR=${VK_SHARE_DIR} -P ${_pkg}/manpage.cmake
  COMMAND ${VK_GZIP} -9nf ${_man}
  DEPENDS VkInventur ${_pkg}/VkInventur.1.in ${_pkg}/manpage.cmake
  COMMENT "Man page VkInventur(1)")
set(_demoman "${_gen}/vkdemodb.1")
add_custom_command(
  OUTPUT ${_demoman}.gz ${_gen}/vkinventur-demo.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${_pkg}/vkdemodb.1 ${_demoman}
  COMMAND ${VK_GZIP} -9nf ${_demoman}
  COMMAND ${CMAKE_COMMAND} -E copy ${_pkg}/vkinventur-demo.1 ${_gen}/vkinventur-demo.1
  COMMAND ${VK_GZIP} -9nf ${_gen}/vkinventur-demo.1
  DEPENDS ${_pkg}/vkdemodb.1 ${_pkg}/vkinventur-demo.1)
add_custom_target(vk_man_pages ALL DEPENDS ${_man}.gz ${_demoman}.gz ${_gen}/vkinventur-demo.1.gz)
install(FILES ${_man}.gz ${_demoman}.gz ${_gen}/vkinventur-demo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's documentation files of the package.
configure_file(${_pkg}/changelog.in ${_gen}/changelog @ONLY)
add_custom_command(OUTPUT ${_gen}/changelog.gz
                   COMMAND ${VK_GZIP} -9nkf ${_gen}/changelog
                   DEPENDS ${_gen}/changelog)
add_custom_target(vk_changelog ALL DEPENDS ${_gen}/changelog.gz)
install(FILES ${_pkg}/copyright ${_gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vkinventur)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vkinventur")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "VARNIK")
set(CPACK_PACKAGE_CONTACT "VkInventur <vkinventur@varnik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stocktaking client of the VARNIK business system")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Staff open an inventory period, count articles and serialised pieces\n(keyboard, hand scanner, mobile scanner over a serial port, booking files),\ncompare counts with book stock in printable count and difference lists,\nand take the counted stock over into the article stock of the host\ndatabase. German user interface. The package includes a generator for a\ndemo store (vkinventur-demo).")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://varnik.invalid/")
set(CPACK_STRIP_FILES ON)
# The shared libraries from dpkg-shlibdeps (Qt, SQLite, zint for the count
# list's barcodes); the Qt plug-ins, which the program loads at run time, by
# name: the screen, the SQL drivers of the engines.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-mysql, libqt6sql6-ibase, libqt6sql6-odbc")
# A workstation reaches the host's database server; a server of its own is
# only for trying the program out.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, mariadb-server | firebird3.0-server")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tdsodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/package")
include(CPack)
