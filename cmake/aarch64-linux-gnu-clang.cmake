# Linux on 64-bit Arm with clang, as on an Arm Mac or a clang-only Linux: Highway 1.0.3
# has no run-time dispatch for clang on Arm, so the kernels are built for one static
# target, NEON. Headers and libraries as for cmake/aarch64-linux-gnu-gcc.cmake (clang
# uses the GCC cross toolchain's C++ library and linker); tests run by qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
