#include "surface/text.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "surface/qt_view.h"

namespace {

int32_t saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// The surface has 96 dots per inch whatever the screen: the window shows it enlarged by a
// whole factor, so text keeps its size against the drawing.
constexpr double surface_dpi = 96.0;

QFont resolve(const TFont& f, double dpi) {
    QFont font = f.Name.isEmpty() ? QFont() : QFont(f.Name);
    if (f.Size > 0) font.setPixelSize(font_pixel_height(f.Size, dpi));
    font.setBold(f.Style & fsBold);
    font.setItalic(f.Style & fsItalic);
    font.setUnderline(f.Style & fsUnderline);
    font.setStrikeOut(f.Style & fsStrikeOut);
    return font;
}

}  // namespace

int font_pixel_height(int points, double dpi) {
    return int(std::lround(double(points) * dpi / 72.0));
}

TextCell draw_text(raster::Raster& surface, int32_t x, int32_t y, const QString& text,
                   const TFont& font, raster::Pixel brush) {
    QFont resolved = resolve(font, surface_dpi);
    QFontMetrics metrics(resolved);
    int64_t right = int64_t(x) + metrics.horizontalAdvance(text);
    int64_t bottom = int64_t(y) + metrics.ascent() + metrics.descent();
    TextCell cell{saturate(right), {}};
    cell.changed = surface.fill_rect(x, y, saturate(right), saturate(bottom), brush);
    if (cell.changed.empty()) return cell;

    // The cell meets the surface, so its corner is near enough for the painter's coordinates.
    QImage pixels = image_view(surface);
    QPainter painter(&pixels);
    const raster::Box& box = cell.changed;
    painter.setClipRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    painter.setFont(resolved);
    painter.setPen(qcolor(font.Color));
    painter.drawText(x, y + metrics.ascent(), text);
    return cell;
}
