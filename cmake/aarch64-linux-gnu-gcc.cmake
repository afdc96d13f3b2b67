# Linux on 64-bit Arm: Debian's GCC cross compiler and Debian's arm64 libraries
# (multiarch: dpkg --add-architecture arm64), tests run by qemu-aarch64. GCC builds
# Highway's kernels for NEON, SVE and SVE2 and picks one at run time; the test presets
# choose the emulated processor through QEMU_CPU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
