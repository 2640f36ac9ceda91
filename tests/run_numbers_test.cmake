# Runs the headless runner on a script that writes a program's numbers, then checks the CSV
# against the checker's model (see chaoslab_numbers_test in cmake/testing.cmake), or a worksheet's
# answers against its lesson's numbers (MODEL the sheet, CHECKER tests/worksheet_check.py).
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${RUNNER} --headless --script ${SCRIPT} ${PROGRAM} ${arguments}
                WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE code ERROR_VARIABLE stderr
                TIMEOUT 240)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "the runner ended with ${code}; it said:\n${stderr}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECKER} ${MODEL} ${WORKDIR}/${CSV} RESULT_VARIABLE code
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "${CSV} does not give what ${MODEL} says:\n${out}")
endif()
