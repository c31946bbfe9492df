# Install layout: the program, its manual page, its menu entry, its icon at every size, its
# AppStream metadata.
include(GNUInstallDirs)

set(kreslenie_data_dir "${PROJECT_SOURCE_DIR}/data")

install(TARGETS kreslenie RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (`cmake --install --strip`) also drops the compiler's notes that
# plain strip keeps.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kreslenie>\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES "${kreslenie_data_dir}/${KRESLENIE_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${kreslenie_data_dir}/${KRESLENIE_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${KRESLENIE_ICON_SVG}"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# PNG fallbacks for menus and docks that do not draw SVG, rendered from the one SVG source.
set(kreslenie_icon_pngs)
foreach(size 48 128)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/icons/${KRESLENIE_APP_ID}-${size}.png")
    kreslenie_render_icon(${size} "${png}")
    list(APPEND kreslenie_icon_pngs "${png}")
    install(FILES "${png}" RENAME ${KRESLENIE_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(kreslenie-icons ALL DEPENDS ${kreslenie_icon_pngs})

# The manual page gzipped as Debian wants it (maximum compression, no time stamp).
set(kreslenie_man_gz "${CMAKE_CURRENT_BINARY_DIR}/doc/kreslenie.1.gz")
add_custom_command(OUTPUT "${kreslenie_man_gz}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/doc"
    COMMAND gzip -9 -n -c "${kreslenie_data_dir}/kreslenie.1" > "${kreslenie_man_gz}"
    DEPENDS "${kreslenie_data_dir}/kreslenie.1"
    COMMENT "Compressing kreslenie.1")
add_custom_target(kreslenie-man-gz ALL DEPENDS "${kreslenie_man_gz}")
install(FILES "${kreslenie_man_gz}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
