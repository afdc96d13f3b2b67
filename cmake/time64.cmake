# A 64-bit time_t on every platform. modbench seeds from time(nullptr); with a 32-bit
# time_t, time() fails from 2038-01-19 03:14:08 UTC and every run would draw the same
# numbers. 64-bit platforms have one already; 32-bit ones must ask for it:
#   glibc (32-bit x86 Linux, 32-bit Arm Linux): _TIME_BITS=64, which glibc allows only
#     together with _FILE_OFFSET_BITS=64;
#   mingw-w64 on 32-bit Windows: its headers make time_t 32 bits there unless
#     __MINGW_USE_VC2005_COMPAT is defined, which maps time() to msvcrt's _time64.
# Included by the project after project(), and by cmake/windows-dependencies.sh into the
# builds of Highway and GoogleTest (CMAKE_PROJECT_INCLUDE) so that they match.
include_guard(GLOBAL)
include(CheckTypeSize)

set(modbias_time64_definitions)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  if(MINGW)
    set(modbias_time64_definitions __MINGW_USE_VC2005_COMPAT)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(modbias_time64_definitions _TIME_BITS=64 _FILE_OFFSET_BITS=64)
  endif()
endif()
add_compile_definitions(${modbias_time64_definitions})

# The check compiles with the definitions that the targets get, in C++ where the project
# uses it (Highway's and GoogleTest's projects enable it too).
set(CMAKE_REQUIRED_DEFINITIONS)
foreach(definition IN LISTS modbias_time64_definitions)
  list(APPEND CMAKE_REQUIRED_DEFINITIONS -D${definition})
endforeach()
set(CMAKE_EXTRA_INCLUDE_FILES ctime)
check_type_size("std::time_t" MODBIAS_SIZEOF_TIME_T LANGUAGE CXX)
unset(CMAKE_EXTRA_INCLUDE_FILES)
unset(CMAKE_REQUIRED_DEFINITIONS)
if(NOT MODBIAS_SIZEOF_TIME_T)
  message(FATAL_ERROR "time_t: the size of std::time_t could not be found for this compiler")
elseif(MODBIAS_SIZEOF_TIME_T LESS 8)
  list(JOIN modbias_time64_definitions " " shown)
  if(shown STREQUAL "")
    set(shown "none known for this platform")
  endif()
  message(FATAL_ERROR
    "time_t is ${MODBIAS_SIZEOF_TIME_T} bytes on this platform (definitions tried: "
    "${shown}). From 2038-01-19 03:14:08 UTC a 32-bit time() fails, and modbench would "
    "seed every run alike. Build with a C library that offers a 64-bit time_t (glibc 2.34 "
    "or later, mingw-w64), adding its definition to cmake/time64.cmake.")
endif()
message(STATUS "time_t: ${MODBIAS_SIZEOF_TIME_T} bytes")
