# The one icon picture, rendered at build time wherever a PNG of it is needed: the window icon's
# pixels compiled into the program (src/) and the installed PNG sizes (Install.cmake).
set(KRESLENIE_ICON_SVG "${PROJECT_SOURCE_DIR}/data/${KRESLENIE_APP_ID}.svg")
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Adds the command that renders the icon as a PNG of SIZE x SIZE pixels at PNG.
function(kreslenie_render_icon size png)
    get_filename_component(dir "${png}" DIRECTORY)
    add_custom_command(OUTPUT "${png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o "${png}" "${KRESLENIE_ICON_SVG}"
        DEPENDS "${KRESLENIE_ICON_SVG}"
        COMMENT "Rendering the ${size} px icon")
endfunction()
