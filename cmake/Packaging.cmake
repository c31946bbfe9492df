# A Debian package of the installed tree: `cpack -G DEB` in the build directory.
set(KRESLENIE_PACKAGE_MAINTAINER "Kreslenie developers <maintainers@users.noreply.c-seed-88e5d1f3.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kreslenie)
set(CPACK_PACKAGE_VENDOR "Kreslenie developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small drawing program with figure buttons and freehand lines")
set(CPACK_PACKAGE_DESCRIPTION "One window holds a 220 x 220 drawing area and seven buttons that
write a greeting, erase, and draw a random rectangle, a pyramid, a snowman,
a target and a chessboard. Dragging the mouse over the area draws freehand lines.")
set(CPACK_PACKAGE_CONTACT "${KRESLENIE_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps names the libraries the binary links (libqt6widgets6, libqt6gui6, libqt6core6,
# libc6, libstdc++6); what it loads at run time without linking has to be named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")

include(CPack)
