# Installs the build BUILD into fresh prefixes under WORK and uninstalls each as the README
# says, `xargs rm -dv < install_manifest.txt` (here the manifest of component Unspecified,
# so that the build's own install_manifest.txt stays the user's). Each case starts from
# folders made beforehand, with a file of someone else's in some, and must end with
# exactly those: no folder the install made is left, none that was there goes.
cmake_policy(VERSION 3.25)
set(cases
  # prefix, relative to WORK | folders and files there before (|-separated; a file ends in .keep)
  "new/prefix|"
  "prefix|prefix"
  "prefix|prefix/bin|prefix/bin/other.keep"
  "prefix|prefix/share/man/man1|prefix/share/man/man1/other.keep"
)
set(manifest "${BUILD}/install_manifest_Unspecified.txt")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(POP_FRONT case prefix)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  foreach(path IN LISTS case)
    if(path MATCHES "[.]keep$")
      file(WRITE "${WORK}/${path}" "")
    else()
      file(MAKE_DIRECTORY "${WORK}/${path}")
    endif()
  endforeach()
  file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE "${WORK}" "${WORK}/*")

  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --component Unspecified
                    --prefix "${WORK}/${prefix}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(STRINGS "${manifest}" installed)
  if(NOT installed MATCHES "/modbench(\\.exe)?(;|$)")
    message(FATAL_ERROR "case ${prefix} (${case}): the manifest lists no modbench:\n${installed}")
  endif()
  execute_process(COMMAND sh -c "xargs rm -dv < '${manifest}'"
                  OUTPUT_VARIABLE removed ERROR_VARIABLE errors RESULT_VARIABLE status)
  file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE "${WORK}" "${WORK}/*")
  if(NOT status EQUAL 0 OR NOT after STREQUAL before)
    message(FATAL_ERROR "case ${prefix} (${case}): uninstall (status ${status}) left\n"
                        "  ${after}\nnot\n  ${before}\n${removed}${errors}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
