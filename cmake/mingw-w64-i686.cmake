# Cross build for 32-bit Windows with Debian's mingw-w64 compilers (posix threads); the tests run
# under Wine, in a prefix of the build folder. Use: ./check --windows, or
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# and, before ctest, scripts/wine-prefix build-win32/wineprefix start: it gives the prefix the
# drives the tests expect (a prefix made by the first test lacks them, and a test fails) and keeps
# its server; scripts/wine-prefix build-win32/wineprefix stop ends it. The window tests need a
# display (DISPLAY).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# Libraries and headers from the mingw sysroot only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file to copy: no C++ runtime or thread library beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Every test program runs under Wine, in the one prefix of this build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;${CMAKE_BINARY_DIR}/wineprefix")
