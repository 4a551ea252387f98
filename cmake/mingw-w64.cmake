# What both Windows cross builds share; each toolchain file names its processor and the compilers'
# prefix (TARNWELD_MINGW) and includes this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TARNWELD_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWELD_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWELD_MINGW}-windres)

# Libraries and headers from the mingw sysroot only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TARNWELD_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file to copy: no C++ runtime or thread library beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Every test program runs under Wine, in the one prefix of this build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;${CMAKE_BINARY_DIR}/wineprefix")
