# Reads programs.list, the one list of the suite's programs, into
#   CHAOSLAB_BUILDS              every build, in the order of the list
#   CHAOSLAB_FOLDERS             every program folder, once each
#   CHAOSLAB_BUILD_<b>_FOLDER    the folder of build b
#   CHAOSLAB_BUILD_<b>_ENTRY     the entry point of build b
#   CHAOSLAB_MENU_BUILDS         the builds the menu offers, in the order of the list
#   CHAOSLAB_BUILD_<b>_TITLE     the menu title of build b, where the menu offers it
# and writes the list's C++ form, generated/chaoslab/program_list.h, the menu's entries,
# generated/chaoslab/menu_entries.h, and the builds of the registries (suite/registry.cpp):
# generated/registry/whole/registry_builds.h holds every build, generated/registry/folders/<f>/
# registry_builds.h those of folder f, for the tests of that folder alone.
function(chaoslab_read_program_list file)
  # A new line in the list reconfigures the build by itself.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  set(builds)
  set(folders)
  set(x_lines)
  set(includes)
  set(menu_keys)
  set(menu_builds)
  set(menu_lines)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    # A build, its folder and its entry point; a build the menu offers adds its key (a capital
    # letter or a digit) and its title, which holds that key as written.
    if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)([ \t]+([A-Z0-9])[ \t]+(.+))?$")
      message(FATAL_ERROR "${file}: a line needs a build, a folder and an entry point, and for the "
                          "menu a key and a title: ${line}")
    endif()
    set(build ${CMAKE_MATCH_1})
    set(folder ${CMAKE_MATCH_2})
    set(entry ${CMAKE_MATCH_3})
    set(key "${CMAKE_MATCH_5}")
    set(title "${CMAKE_MATCH_6}")
    if(NOT key STREQUAL "")
      string(FIND "${title}" "${key}" hot)
      if(hot EQUAL -1 OR NOT title MATCHES "^[^\"\\]+$")
        message(FATAL_ERROR "${file}: the menu title of ${build} must hold its key ${key} and no "
                            "quotes or backslashes: ${title}")
      endif()
      if(key STREQUAL "Q" OR key IN_LIST menu_keys)
        message(FATAL_ERROR "${file}: the menu key ${key} of ${build} is Quit's or another's")
      endif()
      list(APPEND menu_keys ${key})
      list(APPEND menu_builds ${build})
      set(CHAOSLAB_BUILD_${build}_TITLE "${title}" PARENT_SCOPE)
      string(APPEND menu_lines "  X(\"${build}\", \"${title}\", ${hot}) \\\n")
    endif()
    if(build IN_LIST builds)
      message(FATAL_ERROR "${file}: the build ${build} is named twice")
    endif()
    list(APPEND builds ${build})
    if(NOT folder IN_LIST folders)
      list(APPEND folders ${folder})
      string(APPEND includes "#include \"${folder}/${folder}.h\"\n")
      set(folder_${folder}_x "")
    endif()
    string(APPEND folder_${folder}_x "  X(${build}, ${folder}, ${entry}) \\\n")
    set(CHAOSLAB_BUILD_${build}_FOLDER ${folder} PARENT_SCOPE)
    set(CHAOSLAB_BUILD_${build}_ENTRY ${entry} PARENT_SCOPE)
    string(APPEND x_lines "  X(${build}, ${folder}, ${entry}) \\\n")
  endforeach()
  set(CHAOSLAB_BUILDS ${builds} PARENT_SCOPE)
  set(CHAOSLAB_FOLDERS ${folders} PARENT_SCOPE)
  set(CHAOSLAB_MENU_BUILDS ${menu_builds} PARENT_SCOPE)

  set(CHAOSLAB_PROGRAM_LIST_X "${x_lines}")
  set(CHAOSLAB_PROGRAM_LIST_INCLUDES "${includes}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program_list.h.in
                 ${PROJECT_BINARY_DIR}/generated/chaoslab/program_list.h @ONLY)
  set(CHAOSLAB_MENU_ENTRIES_X "${menu_lines}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/menu_entries.h.in
                 ${PROJECT_BINARY_DIR}/generated/chaoslab/menu_entries.h @ONLY)
  set(registries ${PROJECT_BINARY_DIR}/generated/registry)
  set(CHAOSLAB_REGISTRY_INCLUDES "${includes}")
  set(CHAOSLAB_REGISTRY_X "${x_lines}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/registry_builds.h.in
                 ${registries}/whole/registry_builds.h @ONLY)
  foreach(folder IN LISTS folders)
    set(CHAOSLAB_REGISTRY_INCLUDES "#include \"${folder}/${folder}.h\"\n")
    set(CHAOSLAB_REGISTRY_X "${folder_${folder}_x}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/registry_builds.h.in
                   ${registries}/folders/${folder}/registry_builds.h @ONLY)
  endforeach()
endfunction()
