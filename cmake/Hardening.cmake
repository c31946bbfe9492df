# The protections Debian builds its packages with, and the build path kept out of the binary, for
# a build whose builder gives no flags of its own. A builder that does (dpkg-buildflags' CXXFLAGS,
# with CPPFLAGS in them, and LDFLAGS, which CMake reads from the environment at the first
# configure) has chosen every one of them: a flag added beside them could not be taken away. Not
# for the sanitized build, whose own checks they would duplicate or hide (fortified libc calls
# bypass the sanitizers' own).
if(KRESLENIE_SANITIZE)
    return()
endif()
if(NOT CMAKE_CXX_FLAGS STREQUAL "" OR NOT CMAKE_EXE_LINKER_FLAGS STREQUAL "")
    message(STATUS "Hardening: the builder's flags, as given")
    return()
endif()

include(CheckPIESupported)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Some protections exist on some targets only (control flow is protected by -fcf-protection on
# x86 and by -mbranch-protection on arm64, by neither on 32-bit ARM): whatever the compiler
# accepts for its target is used, the rest left out. -Werror turns "not supported for this
# target", which some compilers only warn, into a refusal. The source folder is named "." and the
# build folder "build" in the debug information and in __FILE__, so that where the tree and the
# build lie changes no byte of the binary (the compiler tries the last map given first).
set(kreslenie_path_maps "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                        "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
set(CMAKE_REQUIRED_QUIET ON)
set(CMAKE_REQUIRED_FLAGS -Werror)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection=full
             -mbranch-protection=standard ${kreslenie_path_maps})
    # The name of the check leaves out the value, which for a path map is a folder.
    string(REGEX REPLACE "=.*" "" known "${flag}")
    string(MAKE_C_IDENTIFIER "kreslenie_has${known}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
        add_compile_options(${flag})
    else()
        message(STATUS "Hardening: ${CMAKE_CXX_COMPILER_ID} for ${CMAKE_SYSTEM_PROCESSOR} lacks ${flag}")
    endif()
endforeach()
foreach(flag -Wl,-z,relro -Wl,-z,now)
    string(MAKE_C_IDENTIFIER "kreslenie_has${flag}" known)
    check_linker_flag(CXX ${flag} ${known})
    if(${known})
        add_link_options(${flag})
    else()
        message(STATUS "Hardening: the linker lacks ${flag}")
    endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)

# Fortified calls need the optimiser's object sizes; at -O0 glibc only warns. -U first, for
# compilers that define their own level.
set(kreslenie_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options("$<${kreslenie_optimised}:-U_FORTIFY_SOURCE>"
                    "$<${kreslenie_optimised}:-D_FORTIFY_SOURCE=2>")
