# Fails when OBJDUMP's disassembly of ARCHIVE (the kernels' library) breaks what CHECK names:
#   no_crypto   (arm64) an instruction of the crypto extension (AES, PMULL, SHA1, SHA2): the
#               kernels would not run on a processor without it, though dispatched there;
#   loop_forms  (x86, Highway 1.1 and later, with AVX3_ZEN4, AVX3_SPR and SSE2 targets) a
#               target's hot loop (twist_and_tally_words_kernel) not in its family's form:
#               every AVX-512 target as many vpermd (the twist matrix) as AVX3's, SSE2's no
#               call (its population counts inline).
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${ARCHIVE}"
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
string(REGEX MATCHALL "<[A-Za-z0-9_]*N_[A-Z0-9_]+28twist_and_tally_words_kernel[A-Za-z0-9_]*>:\n"
       kernels "${disassembly}")

# The instructions of `target`'s hot loop kernel that begin with `pattern`, into `count`.
function(count_in_kernel target pattern count)
  list(FILTER kernels INCLUDE REGEX "N_${target}28")
  if(NOT kernels)
    message(FATAL_ERROR "no ${target} kernel in ${ARCHIVE}")
  endif()
  list(GET kernels 0 header)
  string(FIND "${disassembly}" "${header}" begin)
  string(SUBSTRING "${disassembly}" ${begin} -1 body)
  string(FIND "${body}" "\n\n" end)
  string(SUBSTRING "${body}" 0 ${end} body)
  string(REGEX MATCHALL ":[ \t]+${pattern}" found "${body}")
  list(LENGTH found found)
  set(${count} ${found} PARENT_SCOPE)
endfunction()

count_in_kernel(AVX3 vpermd avx3)
if(avx3 EQUAL 0)
  message(FATAL_ERROR "no vpermd in AVX3's kernel")
endif()
set(others 0)
foreach(header IN LISTS kernels)
  if(header MATCHES "N_(AVX3_[A-Z0-9_]+)28")
    math(EXPR others "${others} + 1")
    count_in_kernel(${CMAKE_MATCH_1} vpermd permutations)
    message("${CMAKE_MATCH_1}: ${permutations} vpermd (AVX3: ${avx3})")
    if(NOT permutations EQUAL avx3)
      message(FATAL_ERROR "${CMAKE_MATCH_1}'s hot loop is not AVX3's")
    endif()
  endif()
endforeach()
if(others EQUAL 0)
  message(FATAL_ERROR "no AVX-512 target beside AVX3 in ${ARCHIVE}")
endif()
count_in_kernel(SSE2 call calls)
if(NOT calls EQUAL 0)
  message(FATAL_ERROR "SSE2's hot loop calls a function ${calls} times")
endif()
