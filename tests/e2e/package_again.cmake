# Packages the build BUILD once more, into AGAIN, at least a second after PACKAGE was made,
# and fails unless the two are the same bytes: the package is dated by the release, not by
# the time of packaging (nor by git, which the packaging needs not).
file(TIMESTAMP "${PACKAGE}" made "%s" UTC)
if(NOT made)
  message(FATAL_ERROR "no ${PACKAGE}: the package step makes it (cpack --preset <preset>)")
endif()
string(TIMESTAMP now "%s" UTC)
while(now LESS_EQUAL made)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.2)
  string(TIMESTAMP now "%s" UTC)
endwhile()
file(REMOVE_RECURSE "${AGAIN}")
execute_process(COMMAND "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -B "${AGAIN}"
                WORKING_DIRECTORY "${BUILD}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(name "${PACKAGE}" NAME)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${PACKAGE}" "${AGAIN}/${name}"
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${AGAIN}/${name}, packaged again, differs from ${PACKAGE}")
endif()
