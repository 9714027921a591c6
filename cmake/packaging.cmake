# Installation and the Debian package. A plain install puts both programs in bin/; the package puts
# them in /usr/games, where Debian keeps games and chess engines. Both get the manual page (compressed,
# with ostrel-lean's page a link to it), the Debian-format changelog and the machine-readable
# copyright file, as Debian's policy asks of a package.
include(GNUInstallDirs)

# The project's contact: the package's Maintainer field and the copyright file's Upstream-Contact.
set(OSTREL_MAINTAINER "Ostrel developers <devel@ostrel.org>")

install(TARGETS ostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ostrel-lean)
  install(TARGETS ostrel-lean RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Debian's copyright format, with the licence text and holder taken from LICENSE so the two never differ.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n" holder_line "${licence}")
set(OSTREL_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "${holder_line}" start)
string(LENGTH "${holder_line}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
set(OSTREL_LICENSE_TEXT " ${licence}")
set(doc_dir ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/docs/copyright.in ${doc_dir}/copyright @ONLY)

# Compressed as Debian wants it: the most compression, and no name or time stamp in the header.
find_program(OSTREL_GZIP gzip REQUIRED)
set(compressed)
foreach(document docs/ostrel.6 docs/changelog)
  get_filename_component(name ${document} NAME)
  add_custom_command(OUTPUT ${doc_dir}/${name}.gz
    COMMAND ${OSTREL_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/${document} > ${doc_dir}/${name}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/${document} VERBATIM)
  list(APPEND compressed ${doc_dir}/${name}.gz)
endforeach()
add_custom_target(ostrel-docs ALL DEPENDS ${compressed})
file(CREATE_LINK ostrel.6.gz ${doc_dir}/ostrel-lean.6.gz SYMBOLIC)

install(FILES ${doc_dir}/ostrel.6.gz ${doc_dir}/ostrel-lean.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/docs/polyglot-ostrel.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR Vandrik)
set(CPACK_PACKAGE_CONTACT "${OSTREL_MAINTAINER}")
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
# Moves the programs from usr/bin to usr/games in the package's staging tree.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/games-layout.cmake)
# CPack finds the programs' library dependencies with dpkg-shlibdeps, which it reaches through file.
find_program(OSTREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(OSTREL_FILE file)
if(OSTREL_DPKG_SHLIBDEPS AND OSTREL_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT OSTREL_SANITIZE)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")  # the C++ run-time is linked in (see CMakeLists.txt)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
