# A Debian package of the installed tree: `cpack -G DEB` in the build directory.
set(KRESLENIE_PACKAGE_MAINTAINER "Kreslenie developers <maintainers@users.noreply.c-seed-88e5d1f3.example>"
    CACHE STRING "Maintainer field of the Debian package")

# What Debian wants in the package's documentation directory, installed by `cmake --install` too:
# the changelog kept in data/, and the copyright in the machine-readable format with the licence
# text from LICENSE, each line indented by one space and an empty line written as " .".
kreslenie_install_gzipped("${kreslenie_data_dir}/changelog" ${CMAKE_INSTALL_DOCDIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
string(STRIP "${license}" license)
string(REPLACE "\n" "\n " license " ${license}")
string(REPLACE "\n \n" "\n .\n" KRESLENIE_LICENSE_TEXT "${license}")
configure_file("${kreslenie_data_dir}/copyright.in" "${kreslenie_doc_build_dir}/copyright" @ONLY)
install(FILES "${kreslenie_doc_build_dir}/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kreslenie)
set(CPACK_PACKAGE_VENDOR "Kreslenie developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small drawing program with figure buttons and freehand lines")
set(CPACK_PACKAGE_DESCRIPTION "One window holds a 220 x 220 drawing area and seven buttons that
write a greeting, erase, and draw a random rectangle, a pyramid, a snowman,
a target and a chessboard. Dragging the mouse over the area draws freehand
lines. Colours set by one command carry over into the next.")
set(CPACK_PACKAGE_CONTACT "${KRESLENIE_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps names the libraries the binary links (libqt6widgets6, libqt6gui6, libqt6core6,
# libc6, libstdc++6); what it loads at run time without linking has to be named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
# Qt's Wayland plugin: without it a Wayland session warns that the plugin is missing and falls
# back to Xwayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# A cross build's package is for its target, which dpkg-shlibdeps has to know as well to look up
# the target's libraries (the machine's own architecture otherwise, as it does for cpack itself).
if(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/cpack-target.cmake")
    file(WRITE "${CPACK_PROJECT_CONFIG_FILE}"
         "set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})\n")
    if(NOT KRESLENIE_CROSS_ROOT STREQUAL "/")
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
            "${KRESLENIE_CROSS_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}"
            "${KRESLENIE_CROSS_ROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}")
    endif()
endif()

include(CPack)
