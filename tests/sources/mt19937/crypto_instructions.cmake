# Fails when OBJDUMP's disassembly of ARCHIVE (the arm64 kernels) holds an instruction of
# the crypto extension (AES, PMULL, SHA1, SHA2): the kernels then would not run on a
# processor without it, though they are dispatched there.
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${ARCHIVE}"
                OUTPUT_VARIABLE disassembly RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT disassembly MATCHES "\tret")
  message(FATAL_ERROR "${OBJDUMP} did not disassemble ${ARCHIVE} (status ${status})")
endif()
string(REGEX MATCHALL "\t(aes[de]|aes[i]?mc|pmull2?|sha1[cmhp]|sha1su[01]|sha256h2?|sha256su[01])\t[^\n]*"
       found "${disassembly}")
if(found)
  list(LENGTH found count)
  list(GET found 0 first)
  message(FATAL_ERROR "${count} crypto instructions in ${ARCHIVE}, the first:${first}")
endif()
