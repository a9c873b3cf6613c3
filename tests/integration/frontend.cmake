# Only when the Linux front end's upper half is part of the build.
get_property(nw_frontend GLOBAL PROPERTY NW_LINUX_FRONTEND)
if(NOT nw_frontend)
  return()
endif()
# The window layer, setup dialog, message box, GL loader and wm interface on real X servers.

# Stands in for the program body: log, window manager and OpenGL units, wmInit, frames, wmDone.
add_executable(nw_frontend_probe ${CMAKE_CURRENT_LIST_DIR}/frontend_probe.cpp)
target_link_libraries(nw_frontend_probe PRIVATE nw_platform_linux nw_bindings)

nw_add_gtest(NAME ws_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ws_window_test.cpp
  LIBS nw_x_harness X11::X11
  PLATFORM linux
  LABELS integration
  TIMEOUT 120)

nw_add_gtest(NAME frontend_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend_test.cpp
  LIBS nw_x_harness X11::X11 X11::Xxf86vm
  LABELS integration
  TIMEOUT 600)
target_compile_definitions(frontend_test PRIVATE FRONTEND_PROBE="$<TARGET_FILE:nw_frontend_probe>")
add_dependencies(frontend_test nw_frontend_probe)
