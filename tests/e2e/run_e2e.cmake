# Runs the headless runner on a script and checks what it leaves behind.
#   RUNNER, PROGRAM, SCRIPT, WORKDIR  as for chaoslab_script_test
#   EXTRA      further runner arguments, separated by '|'
#   EXIT_CODE  the exit code the runner must end with
#   EXPECT     'FILE=TEXT' items, separated by '|': FILE (a written file, or "stderr") holds TEXT
#   RUNS       run this many times, each in a directory of its own ...
#   SAME       ... and these files ('|'-separated) must be byte for byte the same in every run
#   ALONE      copy the runner and PROGRAM into a directory of their own, without the rest of
#              the suite, and run them from there
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
if(NOT RUNS)
  set(RUNS 1)
endif()
string(REPLACE "|" ";" extra "${EXTRA}")

set(runner ${RUNNER})
set(program ${PROGRAM})
if(ALONE)
  get_filename_component(bin ${RUNNER} DIRECTORY)
  file(MAKE_DIRECTORY ${WORKDIR}/suite)
  file(COPY ${RUNNER} ${bin}/${PROGRAM} DESTINATION ${WORKDIR}/suite)
  set(runner ${WORKDIR}/suite/chaoslab)
endif()

foreach(run RANGE 1 ${RUNS})
  set(dir ${WORKDIR})
  if(RUNS GREATER 1)
    set(dir ${WORKDIR}/run${run})
    file(MAKE_DIRECTORY ${dir})
  endif()
  execute_process(COMMAND ${runner} --headless --script ${SCRIPT} ${extra} ${program}
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE code ERROR_VARIABLE stderr
                  TIMEOUT 240)
  file(WRITE ${dir}/stderr ${stderr})
  if(NOT code STREQUAL EXIT_CODE)
    message(FATAL_ERROR "the runner ended with ${code}, expected ${EXIT_CODE}; it said:\n${stderr}")
  endif()
  if(EXPECT)
    string(REPLACE "|" ";" items "${EXPECT}")
    foreach(item IN LISTS items)
      string(FIND "${item}" "=" at)
      string(SUBSTRING "${item}" 0 ${at} name)
      math(EXPR from "${at} + 1")
      string(SUBSTRING "${item}" ${from} -1 wanted)
      if(NOT EXISTS ${dir}/${name})
        message(FATAL_ERROR "${name} was not written; the runner said:\n${stderr}")
      endif()
      file(READ ${dir}/${name} got)
      string(FIND "${got}" "${wanted}" found)
      if(found EQUAL -1)
        message(FATAL_ERROR "${name} does not hold \"${wanted}\"; it reads:\n${got}")
      endif()
    endforeach()
  endif()
endforeach()

if(SAME AND RUNS GREATER 1)
  string(REPLACE "|" ";" files "${SAME}")
  foreach(f IN LISTS files)
    foreach(run RANGE 2 ${RUNS})
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORKDIR}/run1/${f}
                              ${WORKDIR}/run${run}/${f} RESULT_VARIABLE different)
      if(different)
        message(FATAL_ERROR "${f} differs between run 1 and run ${run}")
      endif()
    endforeach()
  endforeach()
endif()
