# Strict warnings for the project's own code only; third-party sources we compile
# (the toolkit backends) are built without them. They are errors only with ZINTARA_WERROR (CI):
# a packager's newer compiler may warn about new things and must still build.
function(zintara_strict target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             $<$<BOOL:${ZINTARA_WERROR}>:-Werror>)
endfunction()
