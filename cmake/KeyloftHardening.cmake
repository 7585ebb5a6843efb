# Compiler warnings and hardening flags applied to every target of the tree.
add_compile_options(-Wall -Wextra -fstack-protector-strong)
if(KEYLOFT_WERROR)
    add_compile_options(-Werror)
endif()
# _FORTIFY_SOURCE needs optimisation; Debug builds skip it rather than warn.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-pie -Wl,-z,relro -Wl,-z,now)
