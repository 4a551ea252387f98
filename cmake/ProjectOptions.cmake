# Every target of the project links this for its warnings and sanitizers.
add_library(tarnweld_options INTERFACE)
target_compile_options(tarnweld_options INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${TARNWELD_WERROR}>:-Werror>)
if(TARNWELD_SANITIZE)
    target_compile_options(tarnweld_options INTERFACE
                           -fsanitize=address,undefined -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
    target_link_options(tarnweld_options INTERFACE -fsanitize=address,undefined)
endif()
