# Windows on x86-64: Debian's mingw-w64 cross compiler (POSIX threads variant), tests run
# by wine. Highway and GoogleTest are built from source (the windows presets).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
