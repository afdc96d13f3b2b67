# x86-64 Linux with Debian's GCC: the native build, named for the presets.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
