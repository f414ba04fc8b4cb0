# One-way layering of the source folders, enforced by the build: every folder
# is a library of its own that sees only its own headers and those of the
# layers below it. A layer's include directory is a folder of links to
# exactly those source folders, so that an include of a higher layer's header
# fails to compile ("No such file or directory").
#
#   base      the record writer, the disk and console interfaces, constants
#   exchange  the record grammar, the input scan, the emitters
#   shadow    the box set-up and the shadows          (on exchange)
#   frame     the frame styles                        (on exchange)
#   driver    the run, the options, the settings      (on everything)

# shadowbox_layer(NAME FOLDERS...): the include directory of layer NAME, which
# sees FOLDERS (its own among them).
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

shadowbox_layer_includes(base base)
shadowbox_layer_includes(exchange base exchange)
shadowbox_layer_includes(shadow base exchange shadow)
shadowbox_layer_includes(frame base exchange frame)
shadowbox_layer_includes(driver base exchange shadow frame driver)

# The product sources of a folder: every .cc but the tests and the platform
# files, which the folder's CMakeLists adds itself.
function(shadowbox_folder_sources out folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cc)
  list(FILTER sources EXCLUDE REGEX "(_test|_diff|_diff_main|-posix|-win32|/main)\\.cc$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
