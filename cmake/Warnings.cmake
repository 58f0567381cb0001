# Strict warnings for the project's own code only; third-party sources we compile
# (the toolkit backends) are built without them.
function(zintara_strict target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror)
endfunction()
