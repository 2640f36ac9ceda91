# Reads launcher/batch_files.list, the one list of the launcher's batch files, into
#   CHAOSLAB_BATCH_FILES           every batch file, in the order of the list
#   CHAOSLAB_BATCH_<f>_BUILD       the build that batch file f starts
#   CHAOSLAB_BATCH_<f>_NOTICE      the sentence of its notice where that build is missing
# and writes the batch files themselves, generated/batch/<f>, shell scripts for the native suite,
# and the list's C++ form, generated/chaoslab/batch_files.h, for the browser edition.
function(chaoslab_read_batch_files file)
  file(STRINGS ${file} lines)
  set(names)
  set(x_lines)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    # The sentence goes into a shell script between double quotes: nothing the shell would expand.
    if(NOT line MATCHES "^([A-Za-z0-9_]+\\.bat)[ \t]+([a-z0-9_]+)[ \t]+([^\"\\\\$`]+)$")
      message(FATAL_ERROR "${file}: a line needs a batch file, a build and a sentence without "
                          "quotes, backslashes, dollar signs or backquotes: ${line}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(build ${CMAKE_MATCH_2})
    set(notice "${CMAKE_MATCH_3}")
    if(name IN_LIST names)
      message(FATAL_ERROR "${file}: the batch file ${name} is named twice")
    endif()
    list(APPEND names ${name})
    set(CHAOSLAB_BATCH_${name}_BUILD ${build} PARENT_SCOPE)
    set(CHAOSLAB_BATCH_${name}_NOTICE "${notice}" PARENT_SCOPE)
    string(APPEND x_lines "  X(\"${name}\", \"${build}\", \"${notice}\") \\\n")
    set(BATCH_NAME ${name})
    set(BATCH_BUILD ${build})
    set(BATCH_NOTICE "${notice}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/batch_file.sh.in
                   ${PROJECT_BINARY_DIR}/generated/batch/${name} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
  endforeach()
  set(CHAOSLAB_BATCH_FILES ${names} PARENT_SCOPE)
  set(CHAOSLAB_BATCH_FILES_X "${x_lines}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/batch_files.h.in
                 ${PROJECT_BINARY_DIR}/generated/chaoslab/batch_files.h @ONLY)
endfunction()
