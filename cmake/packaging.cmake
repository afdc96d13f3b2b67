# `cpack` in a build folder, into that folder (the platform presets' package step). On
# Linux a Debian package with both programs and their man pages, for the build's
# architecture, its shared-library dependencies (Highway's among them) found by
# dpkg-shlibdeps, which finds a cross build's libraries among the architecture's multiarch
# packages as it finds native ones. On Windows a zip: the three statically linked .exe and
# what a Windows user reads beside them.

set(MODBIAS_PACKAGE_MAINTAINER "modulo-bias-benches maintainers <maintainers@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME modulo-bias-benches)
# What a plain install installs (component Unspecified), not a dependency built here.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)

# Dated by the release, not by the build or by git, so that two builds of one source tree
# give the same packages byte for byte, from a clone or from an export without .git:
# SOURCE_DATE_EPOCH, when unset the midnight (UTC) of this version's date in CHANGELOG.md,
# dates the changelog here and every file of the archive when cpack runs.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_line
    REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  if(NOT release_line MATCHES "([0-9]+)-0*([0-9]+)-0*([0-9]+)$")
    message(FATAL_ERROR "CHANGELOG.md has no line '## [${PROJECT_VERSION}] - YYYY-MM-DD', "
                        "which dates the packages; add it, or set SOURCE_DATE_EPOCH")
  endif()
  # Days from 1970-01-01 to that date in the proleptic Gregorian calendar (Howard
  # Hinnant's days_from_civil), the year taken from March so that leap days come last.
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR month_from_march "(${month} + 9) % 12")
  math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
    "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR release_time "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
  set(ENV{SOURCE_DATE_EPOCH} ${release_time})
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_date.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "set(ENV{SOURCE_DATE_EPOCH} $ENV{SOURCE_DATE_EPOCH})\n")

if(WIN32)
  # The architecture as the mingw-w64 triplets name it.
  string(REGEX REPLACE "^(x86|i[3-6]86)$" "i686" architecture "${processor}")
  string(REPLACE "amd64" "x86_64" architecture "${architecture}")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_windows-${architecture})
  set(CPACK_GENERATOR ZIP)
  set(MODBIAS_PACKAGE_FILE ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.zip)

  # Beside the .exe (CMAKE_INSTALL_BINDIR is "." there), in CR LF as Windows' tools read
  # text: how to run the programs, the licence, and the man pages as HTML for readers
  # without man, rendered by mandoc.
  function(install_windows_text name text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${PROJECT_BINARY_DIR}/windows/${name} "${text}")
    install(FILES ${PROJECT_BINARY_DIR}/windows/${name} DESTINATION .)
  endfunction()
  file(READ ${PROJECT_SOURCE_DIR}/docs/windows-readme.txt text)
  install_windows_text(README.txt "${text}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE text)
  install_windows_text(LICENSE.txt "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/docs/windows-readme.txt ${PROJECT_SOURCE_DIR}/LICENSE)
  find_program(MANDOC_EXECUTABLE mandoc)
  if(MANDOC_EXECUTABLE)
    foreach(program IN ITEMS modbench unibench rangebench)
      execute_process(COMMAND ${MANDOC_EXECUTABLE} -T html ${PROJECT_BINARY_DIR}/docs/${program}.1
        OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
      install_windows_text(${program}.html "${text}")
    endforeach()
  else()
    message(WARNING "mandoc not found (Debian package mandoc): the Windows zip will lack "
                    "the man pages")
  endif()
  include(CPack)
  return()
endif()

# The build's architecture as Debian names it, not the build machine's (which CPack would
# ask dpkg for).
string(REGEX REPLACE "^i[3-6]86$" "i386" architecture "${processor}")
string(REPLACE "x86_64" "amd64" architecture "${architecture}")
string(REPLACE "aarch64" "arm64" architecture "${architecture}")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
# The Debian release the package is built on, in its version (1.2.0+deb12, 1.2.0+deb13)
# and so in its file name: its dependencies are that release's (Debian 13's libhwy1t64
# and libstdc++6 >= 13.1, which Debian 12 lacks), and the two must not share one name. A
# 13 build sorts after a 12 one, so that an upgrade to 13 takes it. Read from the build
# machine, whose multiarch libraries a cross build links too.
set(package_version ${PROJECT_VERSION})
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_id REGEX "^ID=")
  file(STRINGS /etc/os-release os_version REGEX "^VERSION_ID=")
  if(os_id MATCHES "^ID=\"?debian\"?$" AND os_version MATCHES "^VERSION_ID=\"?([0-9]+)\"?$")
    set(package_version ${PROJECT_VERSION}+deb${CMAKE_MATCH_1})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION ${package_version})
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}_${package_version}_${architecture})
set(CPACK_DEBIAN_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}.deb)
set(MODBIAS_PACKAGE_FILE ${PROJECT_BINARY_DIR}/${CPACK_DEBIAN_FILE_NAME})

# Debian wants the licence as the package's copyright file, and a native package's
# changelog in Debian's form, compressed. The changes themselves are in CHANGELOG.md. Both
# go into the package alone (component debian_package, out of a plain cmake --install), so
# that a plain install's uninstall leaves no empty doc folder behind.
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright
  COMPONENT debian_package EXCLUDE_FROM_ALL)
find_program(GZIP_EXECUTABLE gzip)
if(GZIP_EXECUTABLE)
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(debian_changelog ${PROJECT_BINARY_DIR}/debian/changelog)
  file(WRITE ${debian_changelog}
    "${CPACK_PACKAGE_NAME} (${package_version}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}; see CHANGELOG.md in the sources.\n\n"
    " -- ${MODBIAS_PACKAGE_MAINTAINER}  ${changelog_date}\n")
  execute_process(COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${debian_changelog}
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${debian_changelog}.gz DESTINATION ${doc_dir}
    COMPONENT debian_package EXCLUDE_FROM_ALL)
endif()
# One package of what a plain install installs and of the package's own files.
list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian_package;/")

set(CPACK_PACKAGE_VENDOR "modulo-bias-benches maintainers")
set(CPACK_PACKAGE_CONTACT "${MODBIAS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "modulo bias, shown: modbench, unibench and rangebench")
# The extended description, in lines of at most 80 columns as lintian asks.
set(CPACK_PACKAGE_DESCRIPTION [=[
Two console programs that run the same experiment: ten trials of one billion
pseudo-random draws in 0 to 9999, counting how often 5 and 9995 come up.
modbench reduces a 15-bit generator by % 10000, so 5 comes up a third more
often than 9995; unibench reduces MT19937 by rejection, so both come up
equally often. Read side by side, the two reports show the modulo bias.
rangebench then counts exactly the bias of every common way of drawing a value
in a range, for any range and raw source, and times each way.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

include(CPack)
