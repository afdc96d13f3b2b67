# Runs PROGRAM (through EMULATOR, its words separated by '|', when set) on each command line
# of CASES, separated by '^' and their words by '|': STATUS 2 expects a refusal on standard
# error, one line naming what is wrong and the line that points to --help, and nothing on
# standard output, before any work; STATUS 0 expects OUTPUT
# (a regular expression) on standard output and nothing on standard error.
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "^" ";" CASES "${CASES}")
foreach(case IN LISTS CASES)
  string(REPLACE "|" ";" words "${case}")
  execute_process(COMMAND ${emulator} "${PROGRAM}" ${words}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
  if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "${NAME} ${words}: status ${status}, not ${STATUS}; stderr: ${err}")
  endif()
  if(STATUS EQUAL 2)
    if(NOT err MATCHES "^${NAME}: [^\n]+\nTry '${NAME} --help' for more information\\.\n$"
       OR NOT out STREQUAL "")
      message(FATAL_ERROR "${NAME} ${words}: not a refusal alone on stderr: [${err}], stdout [${out}]")
    endif()
  elseif(NOT out MATCHES "${OUTPUT}" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${NAME} ${words}: stdout [${out}] does not match ${OUTPUT}; stderr [${err}]")
  endif()
endforeach()
