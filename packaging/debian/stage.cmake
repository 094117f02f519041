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

# What this script makes gets the permissions Debian expects, whatever the umask.
file(CHMOD "${usr}/games" "${usr}/share/lintian" "${usr}/share/lintian/overrides"
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD "${usr}/share/lintian/overrides/tolem" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
