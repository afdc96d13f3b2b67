# x86-64 Linux with Debian's clang and LLVM's C++ library (libc++), the library that
# macOS builds with. Debian's GoogleTest is built against GCC's library (libstdc++), so the
# preset that uses this file builds GoogleTest from its sources (MODBIAS_GTEST_SOURCE_DIR).
include(${CMAKE_CURRENT_LIST_DIR}/x86_64-linux-gnu-clang.cmake)
# Compiles and links: CMake passes CMAKE_CXX_FLAGS to the link of every C++ target.
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
