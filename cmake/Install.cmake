# Install layout: the program, its manual page, its menu entry, its icon at every size, its
# AppStream metadata, and the copyright and changelog a Debian package carries.
include(GNUInstallDirs)

set(kreslenie_data_dir "${PROJECT_SOURCE_DIR}/data")

install(TARGETS kreslenie RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package, `cmake --install --strip`) also drops the compiler's notes that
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

# Installs FILE gzipped as Debian wants it (maximum compression, no time stamp) into DESTINATION.
set(kreslenie_doc_build_dir "${CMAKE_CURRENT_BINARY_DIR}/doc")
function(kreslenie_install_gzipped file destination)
    get_filename_component(name "${file}" NAME)
    set(gz "${kreslenie_doc_build_dir}/${name}.gz")
    add_custom_command(OUTPUT "${gz}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${kreslenie_doc_build_dir}"
        COMMAND gzip -9 -n -c "${file}" > "${gz}"
        DEPENDS "${file}"
        COMMENT "Compressing ${name}")
    add_custom_target(kreslenie-${name}-gz ALL DEPENDS "${gz}")
    install(FILES "${gz}" DESTINATION "${destination}")
endfunction()

kreslenie_install_gzipped("${kreslenie_data_dir}/kreslenie.1" ${CMAKE_INSTALL_MANDIR}/man1)
