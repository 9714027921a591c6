# Installation and the Debian package: both programs in bin/, the manual page in section 6.
include(GNUInstallDirs)

install(TARGETS ostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ostrel-lean)
  install(TARGETS ostrel-lean RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/ostrel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/docs/polyglot-ostrel.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR Vandrik)
set(CPACK_PACKAGE_CONTACT Vandrik)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact UCI chess engine")
set(CPACK_PACKAGE_DESCRIPTION "Ostrel plays chess through the UCI protocol, as a console program for\n\
chess GUIs and match runners. It follows the game from the start position,\n\
turns its clock into a node budget and searches by iterative-deepening\n\
alpha-beta on a 0x88 board.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(OSTREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(OSTREL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
