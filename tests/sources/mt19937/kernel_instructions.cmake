# Fails when OBJDUMP's disassembly of ARCHIVE (the kernels' library) breaks what CHECK names:
#   no_crypto   (arm64) an instruction of the crypto extension (AES, PMULL, SHA1, SHA2): the
#               kernels would not run on a processor without it, though dispatched there;
#   loop_forms  (x86, arm64) a target's hot loop (twist_and_tally_words_kernel) not in the
#               form of its family (mt19937_kernels-inl.h), for every target the build
#               holds: AVX-512 (AVX3 and the targets above it): the twist matrix by
#               vpermd, every target as many as AVX3; AVX2: by vpermilps with its control
#               in a register; SSE4: the rejection check by an unsigned max (pmaxud) and
#               the counts by population counts (popcnt); without SSE4 (SSSE3, SSE2,
#               EMU128, SCALAR): neither, nor a library call for a population count
#               (__popcount*: its counts in lanes); arm64's NEON and SVE targets, in SSE4's
#               form: an unsigned max (umax); in all but those without SSE4, no call of
#               a step of its own.
# With relocations (-r): the functions that calls in an archive name.
execute_process(COMMAND "${OBJDUMP}" -d -r --no-show-raw-insn "${ARCHIVE}"
                OUTPUT_VARIABLE disassembly RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT disassembly MATCHES "\tret")
  message(FATAL_ERROR "${OBJDUMP} did not disassemble ${ARCHIVE} (status ${status})")
endif()

if(CHECK STREQUAL "no_crypto")
  string(REGEX MATCHALL "\t(aes[de]|aes[i]?mc|pmull2?|sha1[cmhp]|sha1su[01]|sha256h2?|sha256su[01])\t[^\n]*"
         found "${disassembly}")
  if(found)
    list(LENGTH found count)
    list(GET found 0 first)
    message(FATAL_ERROR "${count} crypto instructions in ${ARCHIVE}, the first:${first}")
  endif()
  return()
endif()

# Each kernel's first line, its cold parts (name.cold) left out.
string(REGEX MATCHALL "<[A-Za-z0-9_]*N_[A-Z0-9_]+L28twist_and_tally_words_kernel[A-Za-z0-9_]*>:\n"
       kernels "${disassembly}")

# The disassembly of `target`'s hot loop kernel, into `body`.
function(kernel_body target body)
  list(FILTER kernels INCLUDE REGEX "N_${target}L28")
  if(NOT kernels)
    message(FATAL_ERROR "no ${target} kernel in ${ARCHIVE}")
  endif()
  list(GET kernels 0 header)
  string(FIND "${disassembly}" "${header}" begin)
  string(SUBSTRING "${disassembly}" ${begin} -1 text)
  string(FIND "${text}" "\n\n" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  set(${body} "${text}" PARENT_SCOPE)
endfunction()

# The instructions of `target`'s hot loop kernel that begin with `pattern`, into `count`.
function(count_in_kernel target pattern count)
  kernel_body(${target} body)
  string(REGEX MATCHALL ":[ \t]+${pattern}" found "${body}")
  list(LENGTH found found)
  set(${count} ${found} PARENT_SCOPE)
endfunction()

# The calls of `target`'s kernel to code of its own target (a step of its loop left out of
# line), into `count`: each call's callee as its relocation names it, or as the call does
# where the assembler resolved it. Calls out of the target's code (a constructor in the
# prologue, 32-bit x86's call for its own address) do not count.
function(count_own_calls_in_kernel target count)
  kernel_body(${target} body)
  string(REGEX MATCHALL
         ":[ \t]+(callq?|blr?)[ \t][^\n]*(\n[^\n]*(R_[A-Z0-9_]+|DISP32)[^\n]*)?" calls "${body}")
  set(own 0)
  foreach(call IN LISTS calls)
    if(call MATCHES "\n[^\n]*(R_[A-Z0-9_]+|DISP32)[ \t]+([^\n]*)")
      set(callee "${CMAKE_MATCH_2}")
    elseif(call MATCHES "<([^>]*)>")
      set(callee "${CMAKE_MATCH_1}")
    else()
      set(callee "")
    endif()
    if(callee MATCHES "N_${target}L?[0-9]" AND NOT callee MATCHES "[+]0x")
      math(EXPR own "${own} + 1")
    endif()
  endforeach()
  set(${count} ${own} PARENT_SCOPE)
endfunction()

# Each target's family, by its name in Highway's order of targets.
set(families "")
foreach(header IN LISTS kernels)
  string(REGEX MATCH "N_([A-Z0-9_]+)L28" name "${header}")
  set(target ${CMAKE_MATCH_1})
  if(target MATCHES "^(AVX3|AVX10)")
    set(family avx512)
  elseif(target STREQUAL "AVX2")
    set(family avx2)
  elseif(target STREQUAL "SSE4")
    set(family sse4)
  elseif(target MATCHES "^(SSSE3|SSE2|EMU128|SCALAR)$")
    set(family without_sse4)
  elseif(target MATCHES "^(NEON|SVE)")
    set(family arm64)
  else()
    message(FATAL_ERROR "${target}: no family of targets for its hot loop")
  endif()
  list(APPEND families ${family})
  list(APPEND ${family}_targets ${target})
endforeach()
if(NOT families)
  message(FATAL_ERROR "no hot loop kernel in ${ARCHIVE}")
endif()

# `what` (a regular expression) found in `target`'s hot loop `expected` times: "some",
# "none", or a number.
function(expect_in_kernel target what expected)
  count_in_kernel(${target} "${what}" count)
  message("${target}: ${count} ${what}")
  if((expected STREQUAL "some" AND count EQUAL 0) OR
     (expected STREQUAL "none" AND NOT count EQUAL 0) OR
     (expected MATCHES "^[0-9]+$" AND NOT count EQUAL expected))
    message(FATAL_ERROR "${target}'s hot loop holds ${count} ${what}, not ${expected}: "
                        "not its family's form")
  endif()
endfunction()

if(avx512_targets)
  count_in_kernel(AVX3 vpermd avx3)
  expect_in_kernel(AVX3 vpermd some)
  foreach(target IN LISTS avx512_targets)
    expect_in_kernel(${target} vpermd ${avx3})
  endforeach()
endif()
foreach(target IN LISTS avx2_targets)
  expect_in_kernel(${target} "vpermilps[ \t]+[^$]" some)
endforeach()
foreach(target IN LISTS sse4_targets)
  expect_in_kernel(${target} pmaxud some)
  expect_in_kernel(${target} popcnt some)
endforeach()
foreach(target IN LISTS without_sse4_targets)
  expect_in_kernel(${target} "v?pmaxud" none)
  expect_in_kernel(${target} popcnt none)
  expect_in_kernel(${target} "[A-Za-z0-9_]+[ \t]+_*__popcount" none)
endforeach()
foreach(target IN LISTS arm64_targets)
  expect_in_kernel(${target} umax some)
endforeach()
# The hand-vectorized families' loops are whole: a step the compiler leaves out of line (a
# lambda of the loop, as clang does when it cannot see it is the only caller) costs a call
# per vector.
foreach(target IN LISTS avx512_targets avx2_targets sse4_targets arm64_targets)
  count_own_calls_in_kernel(${target} calls)
  message("${target}: ${calls} calls of its own steps")
  if(NOT calls EQUAL 0)
    message(FATAL_ERROR "${target}'s hot loop calls ${calls} of its own steps, not none: "
                        "left out of line")
  endif()
endforeach()
