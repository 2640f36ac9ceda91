# The compiler and linker flags of a Debian package build, as dpkg-buildflags gives them with every
# hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): fortified functions, the stack
# protector, full RELRO and immediate binding; the executables are position independent.
# tools/check_package.sh checks the packaged executables for them.
function(chaoslab_use_debian_flags)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    # The window of ./run.sh needs no packaging tools: a build for it goes on without them.
    message(STATUS "Debian's build flags: dpkg-buildflags (dpkg-dev) is not installed; building "
                   "with the compiler's own flags")
    return()
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${kind} ${flags})
  endforeach()
  message(STATUS "Debian's build flags: ${CPPFLAGS} ${CXXFLAGS} ${LDFLAGS}")
  add_compile_options(${CPPFLAGS} ${CXXFLAGS})
  add_link_options(${LDFLAGS})
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON PARENT_SCOPE)
endfunction()
