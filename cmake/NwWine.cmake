# Windows programs of this build run under Wine through one wrapper, ${CMAKE_BINARY_DIR}/wine-run:
# it is the cross-compiling emulator (so ctest, gtest_discover_tests and add_test(COMMAND target)
# use it), and scripts call it directly. It keeps Wine in the build's own prefix
# (${NW_WINEPREFIX}), makes that prefix on first use, and keeps Wine's own messages quiet.
set(NW_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix the Windows build's programs run in")
find_program(NW_WINE wine REQUIRED)
find_program(NW_WINEBOOT wineboot REQUIRED)
find_program(NW_WINESERVER wineserver PATHS /usr/lib/wine REQUIRED)
set(NW_WINE_RUN_IN ${CMAKE_CURRENT_LIST_DIR}/wine-run.in)

# Writes a wine-run at FILE that runs its programs in PREFIX: the build's own, and the tests' copies
# for prefixes of their own.
function(nw_wine_run FILE PREFIX)
  set(NW_WINEPREFIX ${PREFIX})
  configure_file(${NW_WINE_RUN_IN} ${FILE}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    @ONLY)
endfunction()

set(NW_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
nw_wine_run(${NW_WINE_RUN} ${NW_WINEPREFIX})
set(CMAKE_CROSSCOMPILING_EMULATOR ${NW_WINE_RUN})
