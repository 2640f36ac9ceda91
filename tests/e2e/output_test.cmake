# --output DIR: the files a script names are taken in DIR (relative to the current folder or
# absolute), never in the current folder, and a name that would leave DIR is refused before
# anything runs. Run with -DRUNNER=the display -DWORKDIR=a scratch folder.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/run ${WORKDIR}/out/sub)
file(WRITE ${WORKDIR}/run/sheet.script "idle\ntext notes.txt\npng sub/fig.png 1280\n")
file(WRITE ${WORKDIR}/run/leaves.script "idle\ntext ../notes.txt\n")
file(WRITE ${WORKDIR}/run/absolute.script "idle\ntext ${WORKDIR}/run/notes.txt\n")

# Runs the runner in run/ and checks its exit code and that what it said holds the text.
function(run expected_code text)
  execute_process(COMMAND ${RUNNER} ${ARGN} WORKING_DIRECTORY ${WORKDIR}/run
                  RESULT_VARIABLE code ERROR_VARIABLE said TIMEOUT 120)
  if(NOT code STREQUAL expected_code)
    message(FATAL_ERROR "${ARGN}: ended with ${code}, expected ${expected_code}; it said:\n${said}")
  endif()
  string(FIND "${said}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${ARGN}: said no \"${text}\"; it said:\n${said}")
  endif()
endfunction()

foreach(folder ../out ${WORKDIR}/out/)
  file(REMOVE ${WORKDIR}/out/notes.txt ${WORKDIR}/out/sub/fig.png)
  run(0 "" --headless --output ${folder} --script sheet.script keyprobe)
  foreach(written out/notes.txt out/sub/fig.png)
    if(NOT EXISTS ${WORKDIR}/${written})
      message(FATAL_ERROR "--output ${folder}: ${written} was not written")
    endif()
  endforeach()
endforeach()
if(EXISTS ${WORKDIR}/run/notes.txt OR EXISTS ${WORKDIR}/run/sub)
  message(FATAL_ERROR "--output: a file was written in the current folder")
endif()

run(2 "line 2: text writes in the output folder or below it, not to ../notes.txt"
    --headless --output ../out --script leaves.script keyprobe)
run(2 "line 2: text writes in the output folder or below it, not to"
    --headless --output ../out --script absolute.script keyprobe)
if(EXISTS ${WORKDIR}/notes.txt OR EXISTS ${WORKDIR}/run/notes.txt)
  message(FATAL_ERROR "a refused name was written")
endif()
run(2 "the output folder ../nowhere: No such file or directory"
    --headless --output ../nowhere --script sheet.script keyprobe)
run(2 "--output is where a script's or a lesson's files go" --output ../out keyprobe)
