# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (posix threads); the tests run
# under Wine, in a prefix of the build folder. Use: ./check --windows, or
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# and, before ctest, scripts/wine-prefix build-win64/wineprefix start: it gives the prefix the
# drives the tests expect (a prefix made by the first test lacks them, and a test fails) and keeps
# its server; scripts/wine-prefix build-win64/wineprefix stop ends it. The window tests need a
# display (DISPLAY).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARNWELD_MINGW x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
