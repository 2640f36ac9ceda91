# Reads launcher/batch_files.list, the one list of the launcher's batch files, into
#   CHAOSLAB_BATCH_FILES           every batch file, in the order of the list
#   CHAOSLAB_BATCH_<f>_LAUNCHER    the build of the launcher that runs batch file f
#   CHAOSLAB_BATCH_<f>_BUILD       the build that batch file f starts
#   CHAOSLAB_BATCH_<f>_NOTICE      the sentence of its notice where that build is missing
# and writes the batch files themselves, generated/batch/<f>, shell scripts for the native suite,
# and the list's C++ form, generated/chaoslab/batch_files.h, for the launcher and the browser
# edition. programs.list is read first: a launcher named here must be a build of the folder
# launcher.
function(chaoslab_read_batch_files file)
  file(STRINGS ${file} lines)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(names)
  set(launchers)
  set(x_lines)
  set(launcher_lines)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    # The sentence goes into a shell script between double quotes: nothing the shell would expand.
    if(NOT line MATCHES
       "^([a-z0-9_]+)[ \t]+([A-Za-z0-9_]+\\.bat)[ \t]+([a-z0-9_]+)[ \t]+([^\"\\\\$`]+)$")
      message(FATAL_ERROR "${file}: a line needs a launcher, a batch file, a build and a sentence "
                          "without quotes, backslashes, dollar signs or backquotes: ${line}")
    endif()
    set(launcher ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(build ${CMAKE_MATCH_3})
    set(notice "${CMAKE_MATCH_4}")
    if(NOT CHAOSLAB_BUILD_${launcher}_FOLDER STREQUAL "launcher")
      message(FATAL_ERROR "${file}: ${launcher} is no build of the launcher in programs.list")
    endif()
    if(launcher IN_LIST launchers)
      message(FATAL_ERROR "${file}: the launcher ${launcher} runs two batch files")
    endif()
    list(APPEND launchers ${launcher})
    set(CHAOSLAB_BATCH_${name}_LAUNCHER ${launcher} PARENT_SCOPE)
    string(APPEND launcher_lines "  X(\"${launcher}\", \"${name}\") \\\n")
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
  set(CHAOSLAB_LAUNCHER_BATCH_FILES_X "${launcher_lines}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/batch_files.h.in
                 ${PROJECT_BINARY_DIR}/generated/chaoslab/batch_files.h @ONLY)
endfunction()
