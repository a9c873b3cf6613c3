# A cross build cannot run the generators, which are host programs: it takes the data from the
# runnable tree of a host build of the same sources (scripts/build-win32 makes or reuses one and
# passes it as NW_HOST_BUILD_DIR). The targets keep the host build's names, so tests and benchmarks
# depend on them the same way in both builds.
set(NW_HOST_BUILD_DIR "" CACHE PATH "Host build whose runnable tree holds the generated data")
if(NOT NW_HOST_BUILD_DIR)
  message(FATAL_ERROR "A cross build needs NW_HOST_BUILD_DIR, a host build with the generated data "
    "(scripts/build-win32 sets it)")
endif()
set(NW_HOST_RUN_DIR ${NW_HOST_BUILD_DIR}/run)

# The data folders are copied whole on every build: a few megabytes, and never stale after the host
# build changed them.
function(nw_take_host_data target)
  set(commands)
  foreach(dir ${ARGN})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${NW_HOST_RUN_DIR}/${dir} ${NW_RUN_DIR}/${dir})
  endforeach()
  add_custom_target(${target} ALL ${commands}
    COMMENT "Taking ${ARGN} from the host build ${NW_HOST_BUILD_DIR}" VERBATIM)
endfunction()
nw_take_host_data(nw_content_media Textures Music)
nw_take_host_data(nw_content_scenes 3DData)
add_custom_target(nw_content ALL DEPENDS nw_content_media nw_content_scenes)
