# x86-64 Linux with Debian's clang and GCC's C++ library (libstdc++).
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
