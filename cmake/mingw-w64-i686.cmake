# Cross build for 32-bit Windows with Debian's mingw-w64 compilers (posix threads); the tests run
# under Wine, in a prefix of the build folder. Use: ./check --windows, or
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# and, before ctest, scripts/wine-prefix build-win32/wineprefix start: it gives the prefix the
# drives the tests expect (a prefix made by the first test lacks them, and a test fails) and keeps
# its server; scripts/wine-prefix build-win32/wineprefix stop ends it. The window tests need a
# display (DISPLAY).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TARNWELD_MINGW i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
