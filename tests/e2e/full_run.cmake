# One complete run of PROGRAM (NAME modbench or unibench) through EMULATOR (its words
# separated by '|') when set: it must exit 0 with nothing on standard error, and CHECKER
# must find its report, written to OUTPUT, whole and well-formed, with CHECKER_ARGS
# (--crlf on Windows). Without CHECKER (a test program) its standard output is shown.
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(output_file "${OUTPUT}")
execute_process(COMMAND ${emulator} "${PROGRAM}"
                INPUT_FILE "${CMAKE_CURRENT_LIST_FILE}"
                OUTPUT_FILE "${output_file}" ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT CHECKER)
  file(READ "${output_file}" out)
  message("${out}")
endif()
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${NAME} exited with ${status}; standard error:\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${NAME} wrote to standard error:\n${err}")
endif()
if(NOT CHECKER)
  return()
endif()
execute_process(COMMAND ${emulator} "${CHECKER}" "${NAME}" "${output_file}" ${CHECKER_ARGS}
                RESULT_VARIABLE checked)
if(NOT checked STREQUAL "0")
  message(FATAL_ERROR "${NAME}: the report checker found it wrong (status ${checked})")
endif()
