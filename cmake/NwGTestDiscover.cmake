# nw_gtest_discover(TARGET [PROPERTIES name value ...])
# Registers each case of the GoogleTest program TARGET with ctest, found when ctest starts (as
# gtest_discover_tests does in its PRE_TEST mode, and through CMake's own discovery script, so that
# every case keeps the name it has there). TARGET may be an imported executable; its
# CROSSCOMPILING_EMULATOR, if any, runs it.
#
# A case counts as skipped by its exit status alone: SKIP_RETURN_CODE 77, which the programs' main
# (tests/support/gtest_main.cpp) gives when every test it ran skipped itself and none failed. CMake's
# script gives every case SKIP_REGULAR_EXPRESSION "\[  SKIPPED \]" instead, and ctest then takes a case
# whose output holds that marker anywhere for a skip, also when it failed: a test that prints another
# program's output shows that program's skips. ctest only adds to a case's skip expressions (setting
# the property again, even empty, keeps the old one), so the expression is taken out of the script
# that the discovery writes, before ctest reads it.
#
# Included by NwHelpers.cmake (nw_add_gtest) and by the tiny project of tests/unit/support's
# skip_status_test.sh, which checks this very registration. ctest includes it again, with
# NW_GTEST_SETTLE_ONLY set, for nw_gtest_settle alone.
set(NW_GTEST_SKIP_RETURN_CODE 77)

# Reads the script RAW that CMake's discovery wrote, gives each case SKIP_RETURN_CODE in place of its
# skip expression, and writes the result to OUT. Fails, naming RAW, when a case would keep the
# expression: a CMake that writes it otherwise must not leave a failure counted as a skip.
function(nw_gtest_settle raw out code)
  file(READ "${raw}" script)
  string(REGEX MATCHALL "\nadd_test\\(" added "\n${script}")
  string(REPLACE " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]" " SKIP_RETURN_CODE ${code}"
    script "${script}")
  string(REGEX MATCHALL " SKIP_RETURN_CODE ${code}" settled "${script}")
  list(LENGTH added added)
  list(LENGTH settled settled)
  if(NOT added EQUAL settled OR script MATCHES "SKIP_REGULAR_EXPRESSION")
    message(FATAL_ERROR "nw_gtest_settle: ${raw} registers ${added} cases, and ${settled} of them "
      "were given SKIP_RETURN_CODE in place of their skip expression")
  endif()
  file(WRITE "${out}" "${script}")
endfunction()

if(NW_GTEST_SETTLE_ONLY)
  return()
endif()

set(NW_GTEST_DISCOVER_FILE ${CMAKE_CURRENT_LIST_FILE})
set(NW_GTEST_ADD_TESTS_SCRIPT ${CMAKE_ROOT}/Modules/GoogleTestAddTests.cmake)
if(NOT EXISTS ${NW_GTEST_ADD_TESTS_SCRIPT})
  message(FATAL_ERROR "CMake's GoogleTest discovery script is not at ${NW_GTEST_ADD_TESTS_SCRIPT}")
endif()

function(nw_gtest_discover target)
  cmake_parse_arguments(D "" "" "PROPERTIES" ${ARGN})
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(raw "${base}_discovered.cmake")
  set(tests "${base}_tests.cmake")
  set(include "${base}_include.cmake")
  set(program "$<TARGET_FILE:${target}>")
  # The cases are found again whenever the program, its include file or the file here is newer than
  # what was found.
  string(CONCAT content
    "if(EXISTS [==[${program}]==])\n"
    "  if(NOT EXISTS [==[${tests}]==] OR\n"
    "     NOT [==[${tests}]==] IS_NEWER_THAN [==[${program}]==] OR\n"
    "     NOT [==[${tests}]==] IS_NEWER_THAN [==[${NW_GTEST_DISCOVER_FILE}]==] OR\n"
    "     NOT [==[${tests}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${NW_GTEST_ADD_TESTS_SCRIPT}]==])\n"
    "    set(NW_GTEST_SETTLE_ONLY TRUE)\n"
    "    include([==[${NW_GTEST_DISCOVER_FILE}]==])\n"
    "    gtest_discover_tests_impl(\n"
    "      TEST_EXECUTABLE [==[${program}]==]\n"
    "      TEST_EXECUTOR [==[${emulator}]==]\n"
    "      TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      TEST_PROPERTIES [==[${D_PROPERTIES}]==]\n"
    "      TEST_LIST [==[${target}_TESTS]==]\n"
    "      CTEST_FILE [==[${raw}]==]\n"
    "      TEST_DISCOVERY_TIMEOUT 120)\n"
    "    nw_gtest_settle([==[${raw}]==] [==[${tests}]==] ${NW_GTEST_SKIP_RETURN_CODE})\n"
    "  endif()\n"
    "  include([==[${tests}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${include}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
