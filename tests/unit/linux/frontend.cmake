# Only when the Linux front end's upper half is part of the build.
get_property(nw_frontend GLOBAL PROPERTY NW_LINUX_FRONTEND)
if(NOT nw_frontend)
  return()
endif()
# The wm side's key table and callbacks, and the GL library loader against real libraries.
nw_add_gtest(NAME linux_wm_keys_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/wm_keys_test.cpp PLATFORM linux)
nw_add_gtest(NAME linux_glx_loader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/glx_loader_test.cpp PLATFORM linux)
# The setup dialog's lists and handler on the shared virtual display (GTK needs one).
nw_add_gtest(NAME linux_setup_dialog_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/setup_dialog_test.cpp PLATFORM linux
  LABELS integration)
