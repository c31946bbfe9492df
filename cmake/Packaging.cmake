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

include(CPack)
