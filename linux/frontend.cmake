# The upper half of the front end: setup dialog, message box, GL library loader, window layer and
# the wm interface. Included by linux/CMakeLists.txt after its own targets exist.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK2 REQUIRED IMPORTED_TARGET gtk+-2.0)
if(NOT X11_Xext_FOUND)
  message(FATAL_ERROR "libXext (libxext-dev) is needed")
endif()

target_sources(nw_linux_core PRIVATE setup_dialog.cpp ws_window.cpp ws_events.cpp ws_extra.cpp)
target_link_libraries(nw_linux_core PUBLIC PkgConfig::GTK2 X11::Xext nw_pictures ${CMAKE_DL_LIBS})
# GTK+ 2 keeps the older calls the dialog is built with; newer GLib only warns about its headers.
target_compile_definitions(nw_linux_core PUBLIC GLIB_DISABLE_DEPRECATION_WARNINGS)

target_sources(nw_platform_linux PRIVATE glx_loader.cpp msgbox.cpp wm_linux.cpp)

# Lets the test folders know the front end above is part of this build.
set_property(GLOBAL PROPERTY NW_LINUX_FRONTEND ON)
