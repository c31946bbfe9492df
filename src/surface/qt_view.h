#pragma once

#include <QColor>
#include <QImage>

#include "raster/raster.h"
#include "surface/color.h"

// Qt's views of the surface: its pixels as a QImage and its colours as QColor.

// The surface's own pixels, not a copy; painting on the image writes the surface.
inline QImage image_view(raster::Raster& surface) {
    return QImage(reinterpret_cast<uchar*>(surface.data()), surface.width(), surface.height(),
                  surface.bytes_per_line(), QImage::Format_RGB32);
}

// The surface's own pixels, read-only: painting on the image would detach a copy.
inline QImage image_view(const raster::Raster& surface) {
    return QImage(reinterpret_cast<const uchar*>(surface.data()), surface.width(), surface.height(),
                  surface.bytes_per_line(), QImage::Format_RGB32);
}

inline QColor qcolor(TGraphicsColor colour) {
    return QColor::fromRgb(raster::pixel_from_bgr(colour));
}
