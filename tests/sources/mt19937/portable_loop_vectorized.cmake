# Fails when OBJDUMP's disassembly of ARCHIVE (the MT19937 source's library) shows the
# portable hot loop, twist_and_tally_words_portable with the functions it calls, without
# vector instructions for its twist (a packed shift right by one) or for its tally (a
# packed 32-bit multiplication and a packed comparison): the compiler stopped vectorizing
# it. x86-64 (SSE2 and up) and arm64 (NEON) mnemonics, as GNU and LLVM objdump write them.
execute_process(COMMAND "${OBJDUMP}" -dr --no-show-raw-insn "${ARCHIVE}"
                OUTPUT_VARIABLE disassembly RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT disassembly MATCHES "\tret")
  message(FATAL_ERROR "${OBJDUMP} did not disassemble ${ARCHIVE} (status ${status})")
endif()

# The body of the function whose mangled name is `symbol`, up to the blank line after it.
function(body_of symbol result)
  string(FIND "${disassembly}" "<${symbol}>:\n" begin)
  if(begin EQUAL -1)
    message(FATAL_ERROR "no function ${symbol} in ${ARCHIVE}")
  endif()
  string(SUBSTRING "${disassembly}" ${begin} -1 body)
  string(FIND "${body}" "\n\n" end)
  string(SUBSTRING "${body}" 0 ${end} body)
  set(${result} "${body}" PARENT_SCOPE)
endfunction()

string(REGEX MATCH "<(_ZN7modbias30twist_and_tally_words_portable[A-Za-z0-9_]*)>:\n"
       header "${disassembly}")
if(NOT header)
  message(FATAL_ERROR "no twist_and_tally_words_portable in ${ARCHIVE}")
endif()
set(hot_loop ${CMAKE_MATCH_1})
body_of(${hot_loop} loop)
# What it calls or jumps to in the project's namespace: named in the instruction when the
# assembler resolved it, else by the call's relocation.
string(REGEX MATCHALL "(<|R_[A-Z0-9_]+[ \t]+|IMAGE_REL_[A-Z0-9_]+[ \t]+)_ZN7modbias[A-Za-z0-9_.]+"
       callees "${loop}")
list(TRANSFORM callees REPLACE "^.*(_ZN7modbias[A-Za-z0-9_.]+)$" "\\1")
list(REMOVE_DUPLICATES callees)
list(REMOVE_ITEM callees ${hot_loop})
foreach(callee IN LISTS callees)
  body_of(${callee} body)
  string(APPEND loop "\n${body}")
endforeach()
if(NOT callees)
  set(callees "nothing")
endif()

set(twist_shift "(\tv?psrld[ \t]+\\$(0x)?1,|\tushr[ \t]+v[0-9]+\\.4s, v[0-9]+\\.4s, #1\n)")
set(multiplication "\t(v?pmul(udq|ld)|mul[ \t]+v[0-9]+\\.4s)")
set(comparison "\t(v?pcmp(gt|eq)d|vpcmpu?d|cm(gt|hi|ge|hs|eq)[ \t]+v[0-9]+\\.4s)")
foreach(step IN ITEMS twist_shift multiplication comparison)
  if(NOT loop MATCHES "${${step}}")
    message(FATAL_ERROR "no vector instruction of the ${step} in the portable hot loop "
                        "(${hot_loop}, calling ${callees}) of ${ARCHIVE}")
  endif()
endforeach()
message("portable hot loop ${hot_loop}, calling ${callees}: vectorized")
