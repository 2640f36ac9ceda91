# An end-to-end test through the real executables: the headless runner plays SCRIPT (a file of
# runner commands) on PROGRAM inside the test's own directory, so the script's `text FILE` and
# `png FILE` commands write there.
#   EXIT_CODE n          the exit code the runner must end with (default 0)
#   EXTRA args...        further runner arguments (--no-graphics)
#   ARGS args...         the program's own arguments, after its name
#   COMPARE w g ...      pairs of a written file and a golden file that must be equal
#   EXPECT file=text...  a written file (or "stderr") holds the text
#   ABSENT file=text...  a written file does not hold the text
#   RUNS n, SAME f...    run n times, each in a directory of its own; the files are the same in all
#   ALONE                run from a directory holding only the runner and PROGRAM
#   BEFORE lines...      commands played before the script's own (a recording of a lesson)
#   AFTER lines...       commands played after the script's own (what a lesson leaves behind)
# Nothing is added when the display is not built.
function(chaoslab_script_test name program script)
  if(NOT CHAOSLAB_HAS_DISPLAY)
    return()
  endif()
  cmake_parse_arguments(T "ALONE" "EXIT_CODE;RUNS" "EXTRA;ARGS;COMPARE;EXPECT;ABSENT;SAME;BEFORE;AFTER" ${ARGN})
  if(NOT DEFINED T_EXIT_CODE)
    set(T_EXIT_CODE 0)
  endif()
  foreach(list EXTRA ARGS COMPARE EXPECT ABSENT SAME BEFORE AFTER)
    string(REPLACE ";" "|" ${list} "${T_${list}}")
  endforeach()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:chaoslab> -DPROGRAM=${program}
                   -DSCRIPT=${script} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/e2e/${name}
                   -DEXIT_CODE=${T_EXIT_CODE} "-DEXTRA=${EXTRA}" "-DARGS=${ARGS}"
                   "-DCOMPARE=${COMPARE}"
                   "-DEXPECT=${EXPECT}" "-DABSENT=${ABSENT}" -DRUNS=${T_RUNS} "-DSAME=${SAME}" -DALONE=${T_ALONE}
                   "-DBEFORE=${BEFORE}" "-DAFTER=${AFTER}"
                   -P ${PROJECT_SOURCE_DIR}/tests/run_script_test.cmake)
endfunction()

# What makes a screen the menu's, for the end-to-end tests of programs that start from it or come
# back to it (EXPECT "back.txt=${CHAOSLAB_MENU_TITLE}"): its title. The menu's whole screen is its
# own test's; it changes with every entry programs.list adds.
set(CHAOSLAB_MENU_TITLE "The CHAOS Lab")

# The numbers behind a program's pictures: the headless runner plays SCRIPT on PROGRAM, which
# writes CSV (its `numbers FILE` command), and tests/numbers_check.py reads that file with
# Python's csv module and compares it, value for value, with its own model of MODEL.
#   ARGS args...   the program's own arguments, after its name
function(chaoslab_numbers_test name program script csv model)
  cmake_parse_arguments(T "" "" "ARGS" ${ARGN})
  string(REPLACE ";" "|" arguments "${T_ARGS}")
  if(NOT CHAOSLAB_HAS_DISPLAY)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:chaoslab> -DPROGRAM=${program}
                   -DSCRIPT=${script} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/e2e/${name}
                   -DCSV=${csv} -DMODEL=${model} -DPYTHON=${Python3_EXECUTABLE}
                   "-DARGS=${arguments}"
                   -DCHECKER=${PROJECT_SOURCE_DIR}/tests/numbers_check.py
                   -P ${PROJECT_SOURCE_DIR}/tests/run_numbers_test.cmake)
endfunction()
