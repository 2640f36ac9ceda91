# chaoslab --play NAME finds a lesson of the suite where it is installed, and a name that is no
# file and no lesson is refused with the names of the lessons there are. The display is copied into
# an installed layout: WORKDIR/libexec/chaoslab, with the lessons at LESSONS_FROM_DISPLAY from it.
# Run with -DRUNNER=the display -DWORKDIR=a scratch folder -DLESSON_FILES=the lessons, '|' apart.
file(REMOVE_RECURSE ${WORKDIR})
set(suite ${WORKDIR}/libexec/chaoslab)
file(MAKE_DIRECTORY ${suite} ${WORKDIR}/run)
file(COPY ${RUNNER} DESTINATION ${suite})
string(REPLACE "|" ";" files "${LESSON_FILES}")
file(COPY ${files} DESTINATION ${suite}/${LESSONS_FROM_DISPLAY})

set(names "")
foreach(f IN LISTS files)
  get_filename_component(name ${f} NAME_WE)
  list(APPEND names ${name})
endforeach()
list(SORT names)
list(POP_BACK names last)
list(JOIN names ", " listed)
set(listed "${listed} and ${last}")

# No desktop to reach: a lesson found and read gets as far as the window.
function(play expected_code text lesson)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
                          DISPLAY=:4097 ${suite}/chaoslab --play ${lesson}
                  WORKING_DIRECTORY ${WORKDIR}/run RESULT_VARIABLE code ERROR_VARIABLE said
                  TIMEOUT 60)
  string(FIND "${said}" "${text}" at)
  if(NOT code STREQUAL expected_code OR at EQUAL -1)
    message(FATAL_ERROR "--play ${lesson}: ended with ${code}, expected ${expected_code} and "
                        "\"${text}\"; it said:\n${said}")
  endif()
endfunction()

play(1 "could not reach the display" ${last})
play(1 "could not reach the display" ${last}.script)
play(2 "chaoslab: no lesson \"chaos-gme\": no such file, nor a lesson of the suite (${listed})"
     chaos-gme)
