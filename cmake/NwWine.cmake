# Windows programs of this build run under Wine through one wrapper, ${CMAKE_BINARY_DIR}/wine-run:
# it is the cross-compiling emulator (so ctest, gtest_discover_tests and add_test(COMMAND target)
# use it), and scripts call it directly. It keeps Wine in the build's own prefix
# (${NW_WINEPREFIX}), makes that prefix on first use, and keeps Wine's own messages quiet.
set(NW_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix the Windows build's programs run in")
find_program(NW_WINE wine REQUIRED)
find_program(NW_WINEBOOT wineboot REQUIRED)
find_program(NW_WINESERVER wineserver PATHS /usr/lib/wine REQUIRED)
set(NW_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${NW_WINE_RUN}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
  @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NW_WINE_RUN})
