# Run by CPack on the staged Debian package, for what only the package has.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

# Debian keeps games in /usr/games (with their manual pages in section 6);
# a plain install keeps bin/.
if(NOT EXISTS "${usr}/bin/tolem")
    message(FATAL_ERROR "no ${usr}/bin/tolem to move to games/")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/tolem" "${usr}/games/tolem")
file(GLOB left "${usr}/bin/*")
if(NOT left)
    file(REMOVE_RECURSE "${usr}/bin")
endif()

file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
file(COPY_FILE "${CPACK_TOLEM_DEBIAN_DIR}/lintian-overrides" "${usr}/share/lintian/overrides/tolem")
