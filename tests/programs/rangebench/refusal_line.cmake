# rangebench refusing a range past its source: the two lines on standard error, word for
# word, nothing on standard output, status 2.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" 40000 --rand-max 32767
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" err "${err}")
set(want "rangebench: RANGE 40000 is more than the 32768 raw values of RAND_MAX 32767\n"
         "Try 'rangebench --help' for more information.\n")
string(CONCAT want ${want})
if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL want)
  message(FATAL_ERROR "status ${status}, stdout [${out}], stderr [${err}], not [${want}]")
endif()
