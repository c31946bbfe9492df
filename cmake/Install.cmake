# Install layout: the program, its menu entry, its icon at every size and its AppStream metadata.
include(GNUInstallDirs)

set(kreslenie_data_dir "${PROJECT_SOURCE_DIR}/data")
set(kreslenie_icon_svg "${kreslenie_data_dir}/${KRESLENIE_APP_ID}.svg")

install(TARGETS kreslenie RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${kreslenie_data_dir}/${KRESLENIE_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${kreslenie_data_dir}/${KRESLENIE_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${kreslenie_icon_svg}"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# PNG fallbacks for menus and docks that do not draw SVG, rendered from the one SVG source.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(kreslenie_icon_pngs)
foreach(size 48 128)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/icons/${KRESLENIE_APP_ID}-${size}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icons"
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o "${png}" "${kreslenie_icon_svg}"
        DEPENDS "${kreslenie_icon_svg}"
        COMMENT "Rendering the ${size} px icon")
    list(APPEND kreslenie_icon_pngs "${png}")
    install(FILES "${png}" RENAME ${KRESLENIE_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(kreslenie-icons ALL DEPENDS ${kreslenie_icon_pngs})
