# The Debian package: `cpack -G DEB` in a build directory makes chaoslab_<version>_<arch>.deb of
# everything the install rules install, under /usr. Its dependencies are what dpkg-shlibdeps
# finds the executables link (dpkg-dev), and every executable is stripped.
set(CHAOSLAB_PACKAGE_MAINTAINER "chaoslab maintainers <maintainers@chaoslab.example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME chaoslab)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The chaoslab developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching programs about chaos and fractals")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CHAOSLAB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CHAOSLAB_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description below the summary, its programs those of the menu as the manual page
# names them (doc/CMakeLists.txt); CPack indents its lines and marks the empty one, and a line
# stays within 79 columns.
function(chaoslab_wrap text width out)
  string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND wrapped "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${wrapped}${line}" PARENT_SCOPE)
endfunction()
chaoslab_wrap("A suite of small programs that each show one idea about chaos and fractals to a
student at the keyboard: ${CHAOSLAB_OFFERED_PROGRAMS}. Each has the look of an 80 x 25 colour text
screen and a 640 x 350 sixteen-colour graphics screen, steered with single keys and typed numbers,
in one window at 4:3." 76 programs_paragraph)
chaoslab_wrap("A headless runner plays a program from a script of keys and writes sharp 4:3
pictures of the screen, the same every time, for worksheets." 76 runner_paragraph)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${programs_paragraph}\n\n${runner_paragraph}")

include(CPack)
