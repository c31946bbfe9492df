#pragma once

#include <QString>
#include <cstdint>

#include "raster/raster.h"
#include "surface/graphics_types.h"

struct TextCell {
    int32_t pen_x = 0;    // where the next text would start
    raster::Box changed;  // the pixels the text covered on the surface
};

// The pixel height of a font of `points` points at `dpi` dots per inch, halves away from zero.
int font_pixel_height(int points, double dpi);

// Draws `text` with its top-left cell corner at (x, y): the whole cell box in the brush colour,
// then the glyphs in the font's colour.
TextCell draw_text(raster::Raster& surface, int32_t x, int32_t y, const QString& text,
                   const TFont& font, raster::Pixel brush);
