# The protections Debian builds its packages with, for every build but the sanitized one, whose
# own checks they would duplicate or hide (fortified libc calls bypass the sanitizers' own).
if(KRESLENIE_SANITIZE)
    return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
# Fortified calls need the optimiser's object sizes; at -O0 glibc only warns. -U first, for
# compilers that define their own level.
set(kreslenie_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options("$<${kreslenie_optimised}:-U_FORTIFY_SOURCE>"
                    "$<${kreslenie_optimised}:-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
