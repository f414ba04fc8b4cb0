# One-way layering of the source folders, enforced by the build: every folder
# is a library of its own that sees only its own headers and those of the
# layers below it. A layer's include directory is a folder of links to
# exactly those source folders, so that an include of a higher layer's header
# fails to compile ("No such file or directory").
#
#   format    letter case, the exact digits, the formatter, the console
#   disk      the disks and the text files                  (on format)
#   exchange  the shared constants, the test levels, the record grammar,
#             the input scan, the record writer, the emitters (on disk)
#   shadow    the box set-up, the shadows                   (on exchange)
#   frame     the frame styles                              (on exchange)
#   driver    the run, the options, the settings            (on everything)

# shadowbox_layer_includes(NAME FOLDERS...): the include directory of layer
# NAME, which sees FOLDERS (its own among them); its path is left in
# SHADOWBOX_LAYER_INCLUDE_<NAME>.
function(shadowbox_layer_includes name)
  set(dir ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder ${ARGN})
    if(NOT EXISTS ${dir}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(SHADOWBOX_LAYER_INCLUDE_${name} ${dir} PARENT_SCOPE)
endfunction()

shadowbox_layer_includes(format format)
shadowbox_layer_includes(disk format disk)
shadowbox_layer_includes(exchange format disk exchange)
shadowbox_layer_includes(shadow format disk exchange shadow)
shadowbox_layer_includes(frame format disk exchange frame)
shadowbox_layer_includes(driver format disk exchange shadow frame driver)

# shadowbox_unit_tests(SOURCES...): a folder's unit tests, which run in process
# in shadowbox_tests (tests/CMakeLists.txt). Each folder lists its own beside
# its product sources; relative paths are taken from the calling folder.
function(shadowbox_unit_tests)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY SHADOWBOX_UNIT_TEST_SOURCES ${path})
  endforeach()
endfunction()
