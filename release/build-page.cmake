# Builds the option explorer page for the release zip (cmake -P, from the
# package target): the source tree's "web" build (preset "web", in
# build/web), configured when it is not yet and brought up to date. Fails
# with the reason when emscripten is missing or the build fails.
#
# SOURCE_DIR: the source tree.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "build-page.cmake needs -DSOURCE_DIR=")
endif()

set(leave_out "or configure this build with -DSHADOWBOX_EXPLORER=OFF to make the zip without the page")
find_program(emcc emcc)
if(NOT emcc)
  message(FATAL_ERROR "The release zip ships shadowbox-explorer.html, which is built with emscripten, "
    "and emcc is not on PATH: install emscripten (Debian package emscripten), ${leave_out}.")
endif()

if(NOT EXISTS "${SOURCE_DIR}/build/web/build.ninja")
  execute_process(COMMAND "${CMAKE_COMMAND}" --preset web WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE configured)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "Configuring the explorer page's build (cmake --preset web in ${SOURCE_DIR}) "
      "failed; its output is above. Mend it, ${leave_out}.")
  endif()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build --preset web WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "Building the explorer page (cmake --build --preset web in ${SOURCE_DIR}) "
    "failed; its output is above. Mend it, ${leave_out}.")
endif()
