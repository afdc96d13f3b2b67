# Runs PROGRAM with ARGS (through EMULATOR, its words separated by '|', when set) with
# standard output on /dev/full: it must end with status 1 and one line on standard error,
# "NAME: cannot write to standard output: <reason>".
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" ${ARGS} OUTPUT_FILE /dev/full
                ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "${NAME} ${ARGS} >/dev/full ended with ${status}, not 1; stderr: ${err}")
endif()
if(NOT err MATCHES "^${NAME}: cannot write to standard output: [^\n]+\n$")
  message(FATAL_ERROR "${NAME} ${ARGS} >/dev/full wrote to stderr, not one failure line: [${err}]")
endif()
