# The packages build (MODBIAS_PACKAGES, the packages preset): this same source tree built
# once per platform with its toolchain file, programs only, each build packaged by cpack
# (cmake/packaging.cmake), the packages copied to MODBIAS_PACKAGE_DIR. The platforms'
# builds are independent ExternalProjects, so make runs them side by side.
include(ExternalProject)

set(MODBIAS_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/build/packages
  CACHE PATH "Where the packages build leaves the packages")
set(MODBIAS_PACKAGE_PLATFORMS linux-amd64 linux-i386 linux-arm64 windows-x86_64 windows-i686
  CACHE STRING "The platforms whose packages the packages build makes")

# Each platform: its toolchain file, CPack generator and package file name.
set(package_platforms
  "linux-amd64|x86_64-linux-gnu-gcc|DEB|modulo-bias-benches_${PROJECT_VERSION}_amd64.deb"
  "linux-i386|i686-linux-gnu-gcc|DEB|modulo-bias-benches_${PROJECT_VERSION}_i386.deb"
  "linux-arm64|aarch64-linux-gnu-gcc|DEB|modulo-bias-benches_${PROJECT_VERSION}_arm64.deb"
  "windows-x86_64|x86_64-w64-mingw32|ZIP|modulo-bias-benches_${PROJECT_VERSION}_windows-x86_64.zip"
  "windows-i686|i686-w64-mingw32|ZIP|modulo-bias-benches_${PROJECT_VERSION}_windows-i686.zip")

set(known_platforms)
foreach(entry IN LISTS package_platforms)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 platform)
  list(GET entry 1 toolchain)
  list(GET entry 2 generator)
  list(GET entry 3 file_name)
  list(APPEND known_platforms ${platform})
  if(NOT platform IN_LIST MODBIAS_PACKAGE_PLATFORMS)
    continue()
  endif()

  # Highway and GoogleTest for mingw-w64 come from the dependency script, which needs
  # root for apt-get source: say so here rather than fail deep in the platform's build.
  if(platform MATCHES "^windows-(.*)$")
    set(windows_prefix ${PROJECT_SOURCE_DIR}/build/windows-deps/${toolchain}/prefix)
    if(NOT EXISTS ${windows_prefix}/.complete)
      message(FATAL_ERROR
        "${platform} package: Highway for mingw-w64 is not built yet (no ${windows_prefix}). "
        "Run cmake/windows-dependencies.sh ${CMAKE_MATCH_1} first (as root: it fetches "
        "Highway's Debian source package), or leave ${platform} out of "
        "MODBIAS_PACKAGE_PLATFORMS.")
    endif()
  endif()

  set(platform_dir ${CMAKE_BINARY_DIR}/${platform})
  ExternalProject_Add(package_${platform}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${platform_dir}/build
    PREFIX ${platform_dir}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DBUILD_TESTING=OFF
      -DMODBIAS_BUILD_BENCHMARKS=OFF
      # A package without the SIMD kernels would be 15 to 35 times slower: never unseen.
      -DCMAKE_REQUIRE_FIND_PACKAGE_hwy=ON
    # The sources are this tree: build again each time, as make rebuilds what changed.
    BUILD_ALWAYS ON
    INSTALL_COMMAND ${CMAKE_CPACK_COMMAND} -G ${generator} -B ${platform_dir}/cpack
      --config ${platform_dir}/build/CPackConfig.cmake
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MODBIAS_PACKAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${platform_dir}/cpack/${file_name} ${MODBIAS_PACKAGE_DIR}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
endforeach()

foreach(platform IN LISTS MODBIAS_PACKAGE_PLATFORMS)
  if(NOT platform IN_LIST known_platforms)
    message(FATAL_ERROR "MODBIAS_PACKAGE_PLATFORMS: no platform ${platform}; "
                        "the platforms are ${known_platforms}")
  endif()
endforeach()
list(JOIN MODBIAS_PACKAGE_PLATFORMS ", " shown)
message(STATUS "Packages for ${shown}, into ${MODBIAS_PACKAGE_DIR}")
