# Windows on 32-bit x86: Debian's mingw-w64 i686 cross compiler (POSIX threads variant),
# tests run by wine's 32-bit loader (Debian package wine32:i386). Highway and GoogleTest
# are built from source (the windows presets). The baseline is i686 with SSE2 off, so
# the kernels dispatch at run time as on 32-bit x86 Linux; cmake/time64.cmake makes
# time_t 64 bits, which this compiler does not by default.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
