# Run by CPack on its staging tree before it builds the package: Debian keeps games and chess
# engines in /usr/games, so the programs move there from usr/bin (a plain install keeps bin/).
set(prefix ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB programs ${prefix}/bin/*)
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${prefix}/bin")
endif()
file(MAKE_DIRECTORY ${prefix}/games)
foreach(program ${programs})
  get_filename_component(name ${program} NAME)
  file(RENAME ${program} ${prefix}/games/${name})
endforeach()
file(REMOVE_RECURSE ${prefix}/bin)
