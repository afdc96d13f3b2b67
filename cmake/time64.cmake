# A 64-bit time_t on every platform. modbench seeds from time(nullptr); with a 32-bit
# time_t, time() fails from 2038-01-19 03:14:08 UTC and every run would draw the same
# numbers. 64-bit platforms have one already; 32-bit ones must ask for it:
#   glibc (32-bit x86 Linux, 32-bit Arm Linux): _TIME_BITS=64, which glibc allows only
#     together with _FILE_OFFSET_BITS=64;
#   mingw-w64 on 32-bit Windows: its headers make time_t 32 bits there unless
#     __MINGW_USE_VC2005_COMPAT is defined, which maps time() to msvcrt's _time64.
# Included by the project after project(), before the dependencies that a build compiles
# itself (GoogleTest, Highway), so that they match. Where the clock is read, a
# static_assert fails the build on a platform still left with 32 bits.
include_guard(GLOBAL)

set(modbias_time64_definitions)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  if(MINGW)
    set(modbias_time64_definitions __MINGW_USE_VC2005_COMPAT)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(modbias_time64_definitions _TIME_BITS=64 _FILE_OFFSET_BITS=64)
  endif()
endif()
add_compile_definitions(${modbias_time64_definitions})

