# nw_add_gtest(NAME name SOURCES ... [LIBS ...] [LABELS ...] [PLATFORM fake|linux])
# One GoogleTest executable, linked against exactly one platform layer (the fake one by default),
# registered with ctest test by test. Tests run from the runnable tree unless they chdir themselves.
include(GoogleTest)
find_package(GTest REQUIRED)

function(nw_add_gtest)
  cmake_parse_arguments(T "" "NAME;PLATFORM;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_PLATFORM)
    set(T_PLATFORM fake)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE nw_platform_${T_PLATFORM} ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    NW_RUN_DIR="${NW_RUN_DIR}" NW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" NW_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()
