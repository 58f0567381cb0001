# What Debian's dpkg-buildflags adds for a hardened package (hardening=+all): stack protection,
# checked libc calls, a position-independent executable, and relocations made read-only and bound
# at start-up. Applies to everything built here, the toolkit backends included.
if(NOT ZINTARA_HARDEN)
    return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Newer dpkg-buildflags add these two too where the compiler and the architecture have them.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ZINTARA_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
        add_compile_options(${flag})
    endif()
endforeach()
# _FORTIFY_SOURCE needs the optimiser; a Debug build would only warn about it.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
