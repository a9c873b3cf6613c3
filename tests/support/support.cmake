# GL call recorder: every gl and glu procedure variable pointed at a logging stub.
add_library(nw_gl_recorder STATIC ${CMAKE_CURRENT_LIST_DIR}/gl_recorder.cpp)
target_include_directories(nw_gl_recorder PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(nw_gl_recorder PUBLIC nw_bindings)

# A real GLX context on $DISPLAY, bound through our own bindings, for pixel tests.
if(NOT WIN32)
  find_package(X11 REQUIRED)
  add_library(nw_gl_context STATIC ${CMAKE_CURRENT_LIST_DIR}/gl_context.cpp)
  target_include_directories(nw_gl_context PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(nw_gl_context PUBLIC nw_bindings X11::X11)
endif()
