#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainter>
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

// Draws text on one surface. A program writes the same words in the same font again and again,
// so it keeps what it worked out last time: the resolved font with its metrics, the shaped
// glyphs of the last text, and a painter on the surface's pixels.
class TextPainter {
public:
    explicit TextPainter(raster::Raster& surface);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Draws `text` with its top-left cell corner at (x, y): the whole cell box in the brush
    // colour, then the glyphs in the font's colour.
    TextCell draw(int32_t x, int32_t y, const QString& text, const TFont& font,
                  raster::Pixel brush);

private:
    void use_font(const TFont& font);
    void lay_out(const QString& text);

    raster::Raster& surface_;
    QImage pixels_;  // the surface's own buffer, not a copy
    QPainter painter_;

    // What the last font resolved to; `resolved_` says whether there is one.
    bool resolved_ = false;
    QString name_;
    int size_ = 0;
    int style_ = 0;
    double dpi_ = 0;
    QFont font_;
    int ascent_ = 0;
    int descent_ = 0;

    // The last text, laid out in that font.
    bool laid_out_ = false;
    QString text_;
    QList<QGlyphRun> glyphs_;
    qreal baseline_ = 0;
    int advance_ = 0;
};
