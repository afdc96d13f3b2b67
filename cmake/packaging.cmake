# `cpack` in a build folder. On Linux a Debian package with both programs and their man
# pages, for the build's architecture, its shared-library dependencies (Highway's among
# them) found by dpkg-shlibdeps, which finds a cross build's libraries among the
# architecture's multiarch packages as it finds native ones. On Windows a zip: the two
# statically linked .exe, the README, the licence and the man pages as HTML.

set(MODBIAS_PACKAGE_MAINTAINER "modulo-bias-benches maintainers <maintainers@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(package_name modulo-bias-benches)

if(WIN32)
  # Beside the .exe, at the top of the zip's folder (CMAKE_INSTALL_BINDIR is "." there).
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  # The man pages for readers without man: HTML, rendered by mandoc when building.
  find_program(MANDOC_EXECUTABLE mandoc)
  if(MANDOC_EXECUTABLE)
    set(html_pages)
    foreach(program IN ITEMS modbench unibench)
      set(html ${PROJECT_BINARY_DIR}/docs/${program}.html)
      add_custom_command(OUTPUT ${html}
        COMMAND ${MANDOC_EXECUTABLE} -T html ${PROJECT_BINARY_DIR}/docs/${program}.1 > ${html}
        DEPENDS ${PROJECT_BINARY_DIR}/docs/${program}.1
        COMMENT "Rendering ${program}(1) as HTML")
      list(APPEND html_pages ${html})
    endforeach()
    add_custom_target(html_man_pages ALL DEPENDS ${html_pages})
    install(FILES ${html_pages} DESTINATION .)
  else()
    message(WARNING "mandoc not found (Debian package mandoc): the Windows zip will lack "
                    "the man pages")
  endif()

  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" windows_architecture)
  if(windows_architecture MATCHES "^(x86|i[3-6]86)$")
    set(windows_architecture i686)
  elseif(windows_architecture STREQUAL "amd64")
    set(windows_architecture x86_64)
  endif()
  set(CPACK_PACKAGE_NAME ${package_name})
  set(CPACK_PACKAGE_FILE_NAME
    ${package_name}_${PROJECT_VERSION}_windows-${windows_architecture})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

# Debian wants the licence as the package's copyright file, and a native package's
# changelog in Debian's form, compressed. The changes themselves are in CHANGELOG.md. Both
# go into the package alone (component debian_package, out of a plain cmake --install), so
# that a plain install's uninstall leaves no empty doc folder behind.
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package_name})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright
  COMPONENT debian_package EXCLUDE_FROM_ALL)
find_program(GZIP_EXECUTABLE gzip)
if(GZIP_EXECUTABLE)
  # Dated when configured (or at SOURCE_DATE_EPOCH, which string(TIMESTAMP) honours).
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(debian_changelog ${PROJECT_BINARY_DIR}/debian/changelog)
  file(WRITE ${debian_changelog}
    "${package_name} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}; see CHANGELOG.md in the sources.\n\n"
    " -- ${MODBIAS_PACKAGE_MAINTAINER}  ${changelog_date}\n")
  execute_process(COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${debian_changelog}
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${debian_changelog}.gz DESTINATION ${doc_dir}
    COMPONENT debian_package EXCLUDE_FROM_ALL)
endif()
# One package of what a plain install installs and of the package's own files.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian_package;/")

set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VENDOR "modulo-bias-benches maintainers")
set(CPACK_PACKAGE_CONTACT "${MODBIAS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "modulo bias, shown: modbench and unibench")
# The extended description, in lines of at most 80 columns as lintian asks.
set(CPACK_PACKAGE_DESCRIPTION [=[
Two console programs that run the same experiment: ten trials of one billion
pseudo-random draws in 0 to 9999, counting how often 5 and 9995 come up.
modbench reduces a 15-bit generator by % 10000, so 5 comes up a third more
often than 9995; unibench reduces MT19937 by rejection, so both come up
equally often. Read side by side, the two reports show the modulo bias.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The build's architecture, not the build machine's (CPack asks dpkg for that one).
set(debian_architectures "x86_64=amd64" "amd64=amd64" "i686=i386" "i386=i386"
    "aarch64=arm64" "arm64=arm64")
if(CMAKE_CROSSCOMPILING)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
  foreach(pair IN LISTS debian_architectures)
    if(pair MATCHES "^${processor}=(.*)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(WARNING "No Debian architecture known for processor ${CMAKE_SYSTEM_PROCESSOR}: "
                    "a Debian package of this build would be misnamed")
  endif()
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

include(CPack)
