# Reads programs.list, the one list of the suite's programs, into
#   CHAOSLAB_BUILDS              every build, in the order of the list
#   CHAOSLAB_FOLDERS             every program folder, once each
#   CHAOSLAB_BUILD_<b>_FOLDER    the folder of build b
#   CHAOSLAB_BUILD_<b>_ENTRY     the entry point of build b
# and writes the list's C++ form, generated/chaoslab/program_list.h.
function(chaoslab_read_program_list file)
  # A new line in the list reconfigures the build by itself.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  set(builds)
  set(folders)
  set(x_lines)
  set(includes)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(LENGTH fields n)
    if(NOT n EQUAL 3)
      message(FATAL_ERROR "${file}: a line needs a build, a folder and an entry point: ${line}")
    endif()
    list(GET fields 0 build)
    list(GET fields 1 folder)
    list(GET fields 2 entry)
    if(build IN_LIST builds)
      message(FATAL_ERROR "${file}: the build ${build} is named twice")
    endif()
    list(APPEND builds ${build})
    if(NOT folder IN_LIST folders)
      list(APPEND folders ${folder})
      string(APPEND includes "#include \"${folder}/${folder}.h\"\n")
    endif()
    set(CHAOSLAB_BUILD_${build}_FOLDER ${folder} PARENT_SCOPE)
    set(CHAOSLAB_BUILD_${build}_ENTRY ${entry} PARENT_SCOPE)
    string(APPEND x_lines "  X(${build}, ${folder}, ${entry}) \\\n")
  endforeach()
  set(CHAOSLAB_BUILDS ${builds} PARENT_SCOPE)
  set(CHAOSLAB_FOLDERS ${folders} PARENT_SCOPE)

  set(CHAOSLAB_PROGRAM_LIST_X "${x_lines}")
  set(CHAOSLAB_PROGRAM_LIST_INCLUDES "${includes}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program_list.h.in
                 ${PROJECT_BINARY_DIR}/generated/chaoslab/program_list.h @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program_headers.h.in
                 ${PROJECT_BINARY_DIR}/generated/chaoslab/program_headers.h @ONLY)
endfunction()
