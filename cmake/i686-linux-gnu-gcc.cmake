# 32-bit x86 Linux: Debian's i686 GCC cross compiler and Debian's i386 libraries
# (multiarch: dpkg --add-architecture i386). An x86-64 Linux kernel runs the programs and
# tests natively, so there is no emulator. The build's baseline is i686 without SSE, so the
# kernels dispatch to SSSE3, SSE4, AVX2 or AVX-512 at run time, else run scalar code.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# Its 64-bit time_t, so that the clock reads past 2038, comes from cmake/time64.cmake, as
# for every 32-bit build.
