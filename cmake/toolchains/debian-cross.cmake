# Debian's cross compiler for the triplet the including file sets (and its multiarch folder
# name where that differs), Debian's multiarch libraries
# for that target, and the build machine's Qt tools (moc, rcc), which run where the build does.
# The target's libraries are the installed ones (/usr/lib/TRIPLET), or the packages unpacked into
# KRESLENIE_CROSS_ROOT where installing them would have changed the machine's own packages.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${kreslenie_triplet}-g++)
if(NOT kreslenie_multiarch)
    set(kreslenie_multiarch ${kreslenie_triplet})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${kreslenie_multiarch})

set(KRESLENIE_CROSS_ROOT "/" CACHE PATH "Root the target's packages are installed or unpacked in")
# try_compile reads this file again in-process; without the root it would point pkg-config at /.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KRESLENIE_CROSS_ROOT)
set(CMAKE_FIND_ROOT_PATH "${KRESLENIE_CROSS_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr)
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
                OUTPUT_VARIABLE kreslenie_build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${kreslenie_build_multiarch}/cmake)

# pkg-config reads the target's .pc files, under the root they are in.
set(ENV{PKG_CONFIG_LIBDIR}
    "${KRESLENIE_CROSS_ROOT}/usr/lib/${kreslenie_multiarch}/pkgconfig:${KRESLENIE_CROSS_ROOT}/usr/share/pkgconfig")
if(NOT KRESLENIE_CROSS_ROOT STREQUAL "/")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "${KRESLENIE_CROSS_ROOT}")
endif()

if(NOT KRESLENIE_CROSS_ROOT STREQUAL "/")
    # The unpacked libraries' own dependencies, which the linker has to follow.
    foreach(dir usr/lib lib)
        add_link_options("-Wl,-rpath-link,${KRESLENIE_CROSS_ROOT}/${dir}/${kreslenie_multiarch}")
    endforeach()
    include_directories(SYSTEM "${KRESLENIE_CROSS_ROOT}/usr/include/${kreslenie_multiarch}"
                        "${KRESLENIE_CROSS_ROOT}/usr/include")
endif()

# The build runs none of the target's programs, so the toolchain file alone cross-builds. To run
# the tests, scripts/cross-test.sh asks for the emulator (KRESLENIE_CROSS_EMULATOR=ON); the
# unpacked root stands in for / there.
option(KRESLENIE_CROSS_EMULATOR "Run the target's programs (the tests) through qemu or its loader"
       OFF)
if(KRESLENIE_CROSS_EMULATOR AND kreslenie_qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${kreslenie_qemu} -L ${KRESLENIE_CROSS_ROOT})
elseif(KRESLENIE_CROSS_EMULATOR AND NOT KRESLENIE_CROSS_ROOT STREQUAL "/")
    # The machine runs the target's programs itself; the unpacked root's loader finds its libraries.
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${KRESLENIE_CROSS_ROOT}/${kreslenie_loader}" --library-path
        "${KRESLENIE_CROSS_ROOT}/usr/lib/${kreslenie_multiarch}:${KRESLENIE_CROSS_ROOT}/lib/${kreslenie_multiarch}")
endif()
