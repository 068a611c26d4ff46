# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# which Qt needs). Libraries, headers and packages come only from the target
# side; programs (moc, rcc, pkg-config) from the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(davad_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${davad_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${davad_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${davad_mingw}-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${davad_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
