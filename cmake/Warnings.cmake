# The warnings our own targets compile with, each linking kreslenie-warnings; with
# KRESLENIE_WERROR (CI's builds) a warning fails the build.
if(NOT TARGET kreslenie-warnings)
    option(KRESLENIE_WERROR "Treat compiler warnings as errors" OFF)
    add_library(kreslenie-warnings INTERFACE)
    target_compile_options(kreslenie-warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow $<$<BOOL:${KRESLENIE_WERROR}>:-Werror>)
endif()
