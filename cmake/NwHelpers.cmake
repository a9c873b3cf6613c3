# nw_add_gtest(NAME name SOURCES ... [LIBS ...] [LABELS ...] [PLATFORM fake|linux|win32] [TIMEOUT s]
#              [PROPERTIES name value ...])
# One GoogleTest executable, linked against exactly one platform layer (the fake one by default),
# registered with ctest test by test (cmake/NwGTestDiscover.cmake). Tests run from the runnable tree
# unless they chdir themselves. The program's main is tests/support/gtest_main.cpp: a case that skips
# itself is Skipped by its exit status, and a case that fails is Failed whatever it prints.
#
# In the Windows build (WIN32) the same call makes a Windows executable and registers it under Wine
# (see cmake/NwWine.cmake): every test of that build carries the label `win32` instead of the labels
# given, so that `ctest -L win32` in the Windows build folder runs them all. PLATFORM win32 links the
# Windows platform layer (target nw_platform_win32, from win32/) instead of the fake one.
include(NwGTestDiscover)

# stb (Debian's libstb-dev) is header-only and serves both builds; the cross build's root path would
# hide it, so it is looked up outside that.
find_path(NW_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# stb_vorbis as Debian ships it (1.22) sizes a type-2 residue vector as if every stream had two
# channels (`rtype == 2 ? n*2 : n` in decode_residue), so the channels of a six-channel track lose
# most of their spectrum and play at a seventh of their level. Decoders include this copy of the
# header, corrected to the vector's true size (block size times channels); a header without the
# fault is taken unchanged.
set(NW_STB_VORBIS_INCLUDE_DIR ${CMAKE_BINARY_DIR}/stb_vorbis)
file(READ ${NW_STB_INCLUDE_DIR}/stb_vorbis.h nw_stb_vorbis)
string(REPLACE "unsigned int actual_size = rtype == 2 ? n*2 : n;"
  "unsigned int actual_size = rtype == 2 ? n*ch : n;" nw_stb_vorbis "${nw_stb_vorbis}")
file(WRITE ${NW_STB_VORBIS_INCLUDE_DIR}/stb_vorbis.h.new "${nw_stb_vorbis}")
file(COPY_FILE ${NW_STB_VORBIS_INCLUDE_DIR}/stb_vorbis.h.new ${NW_STB_VORBIS_INCLUDE_DIR}/stb_vorbis.h ONLY_IF_DIFFERENT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NW_STB_INCLUDE_DIR}/stb_vorbis.h)
unset(nw_stb_vorbis)

if(WIN32)
  enable_language(RC)
  include(NwWine)
  # Debian's libgtest-dev ships the sources; the Windows build compiles them with its own compilers.
  set(NW_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
  if(NOT EXISTS ${NW_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${NW_GTEST_SOURCE_DIR}: run scripts/install-deps")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${NW_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

function(nw_add_gtest)
  cmake_parse_arguments(T "" "NAME;PLATFORM;TIMEOUT" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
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
  target_link_libraries(${T_NAME} PRIVATE nw_platform_${T_PLATFORM} ${T_LIBS} GTest::gtest nw_gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    NW_RUN_DIR="${NW_RUN_DIR}" NW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" NW_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(properties LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(WIN32)
    set(properties LABELS win32 TIMEOUT ${T_TIMEOUT})
  endif()
  list(APPEND properties ${T_PROPERTIES})
  nw_gtest_discover(${T_NAME} PROPERTIES ${properties})
endfunction()

# nw_win32_resources(TARGET SCRIPT.rc ...)
# Compiles resource scripts into a Windows target. A script names the compiled-in pictures by file
# name alone: `101 BITMAP "logo.bmp"` (the maker's logo) and `54 ICON "program.ico"` (the program's
# icon). Both come from content/win32/, kept in the sources because the cross build cannot run the
# host generator that draws them (the host content tests check they are what it draws).
set(NW_WIN32_PICTURES_DIR ${CMAKE_SOURCE_DIR}/content/win32)
function(nw_win32_resources target)
  target_sources(${target} PRIVATE ${ARGN})
  target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${NW_WIN32_PICTURES_DIR}>)
  set_source_files_properties(${ARGN} PROPERTIES
    OBJECT_DEPENDS "${NW_WIN32_PICTURES_DIR}/logo.bmp;${NW_WIN32_PICTURES_DIR}/program.ico")
endfunction()
