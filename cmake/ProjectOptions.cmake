# Every target of the project links this for its warnings and sanitizers.
add_library(tarnweld_options INTERFACE)
# GCC and Clang, whatever the target system: the Windows build uses mingw-w64's GCC.
target_compile_options(tarnweld_options INTERFACE
                       -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                       -Wold-style-cast -Wnon-virtual-dtor -Wcast-qual -Wformat=2
                       $<$<BOOL:${TARNWELD_WERROR}>:-Werror>)
# GCC 12 at -O3 warns of overlapping copies inside std::string assignment that cannot happen.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(tarnweld_options INTERFACE -Wno-restrict)
endif()
if(TARNWELD_SANITIZE)
    target_compile_options(tarnweld_options INTERFACE
                           -fsanitize=address,undefined -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
    target_link_options(tarnweld_options INTERFACE -fsanitize=address,undefined)
endif()
# Debian's usual hardening, as its own packages are built: a stack protector, fortified C library
# calls where the code is optimised (they need it), position-independent executables, and full
# RELRO with every symbol bound at start.
if(NOT WIN32)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    target_compile_options(tarnweld_options INTERFACE
                           -fstack-protector-strong
                           "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    target_link_options(tarnweld_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
