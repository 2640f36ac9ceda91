# Runs COMMAND (its words separated by '|') and fails when it fails or prints anything on stderr,
# or with QUIET anything at all (desktop-file-validate prints its hints on stdout).
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(QUIET)
  string(APPEND err "${out}")
endif()
if(NOT code EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "${COMMAND} ended with ${code}:\n${err}")
endif()
