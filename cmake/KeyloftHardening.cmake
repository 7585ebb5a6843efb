# Compiler warnings and hardening flags applied to every target of the tree.
add_compile_options(-Wall -Wextra -fstack-protector-strong)
# Warnings that point at real faults in class hierarchies and at casts that hide conversions.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
if(KEYLOFT_WERROR)
    add_compile_options(-Werror)
endif()
# _FORTIFY_SOURCE needs optimisation; Debug builds skip it rather than warn.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-pie -Wl,-z,relro -Wl,-z,now)

# Sanitizer builds: the whole tree with address and undefined-behaviour checks; any report
# of undefined behaviour ends the process, so a test that triggers one fails.
if(KEYLOFT_SANITIZE OR KEYLOFT_FUZZ)
    set(KEYLOFT_SANITIZERS address,undefined)
    add_compile_options(-fsanitize=${KEYLOFT_SANITIZERS} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KEYLOFT_SANITIZERS})
endif()
if(KEYLOFT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KEYLOFT_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
