#include "surface/text.h"

#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int32_t saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

double screen_dpi() {
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                          ? QGuiApplication::primaryScreen()
                          : nullptr;
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QFont resolve(const TFont& f, double dpi) {
    QFont font = f.Name.isEmpty() ? QFont() : QFont(f.Name);
    if (f.Size > 0) font.setPixelSize(font_pixel_height(f.Size, dpi));
    font.setBold(f.Style & fsBold);
    font.setItalic(f.Style & fsItalic);
    font.setUnderline(f.Style & fsUnderline);
    font.setStrikeOut(f.Style & fsStrikeOut);
    return font;
}

QColor qcolor(TGraphicsColor c) {
    return QColor(int(c & 0xff), int(c >> 8 & 0xff), int(c >> 16 & 0xff));
}

}  // namespace

int font_pixel_height(int points, double dpi) {
    return int(std::lround(double(points) * dpi / 72.0));
}

TextPainter::TextPainter(raster::Raster& surface)
    : surface_(surface),
      pixels_(reinterpret_cast<uchar*>(surface.data()), surface.width(), surface.height(),
              surface.bytes_per_line(), QImage::Format_RGB32) {}

TextPainter::~TextPainter() = default;

void TextPainter::use_font(const TFont& font) {
    double dpi = screen_dpi();
    if (resolved_ && font.Name == name_ && font.Size == size_ && font.Style == style_ &&
        dpi == dpi_) {
        return;
    }
    resolved_ = true;
    name_ = font.Name;
    size_ = font.Size;
    style_ = font.Style;
    dpi_ = dpi;
    font_ = resolve(font, dpi);
    QFontMetrics metrics(font_);
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    laid_out_ = false;
}

void TextPainter::lay_out(const QString& text) {
    if (laid_out_ && text == text_) return;
    laid_out_ = true;
    text_ = text;
    advance_ = QFontMetrics(font_).horizontalAdvance(text);
    // One unbroken line at the origin; its glyphs sit on the line's own baseline.
    QTextLayout layout(text, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0);
    line.setPosition({0, 0});
    layout.endLayout();
    baseline_ = line.ascent();
    glyphs_ = layout.glyphRuns();
}

TextCell TextPainter::draw(int32_t x, int32_t y, const QString& text, const TFont& font,
                           raster::Pixel brush) {
    use_font(font);
    lay_out(text);
    int64_t right = int64_t(x) + advance_;
    int64_t bottom = int64_t(y) + ascent_ + descent_;
    TextCell cell{saturate(right), {}};
    cell.changed = surface_.fill_rect(x, y, saturate(right), saturate(bottom), brush);
    if (cell.changed.empty()) return cell;

    // The cell meets the surface, so its corner is near enough for the painter's coordinates.
    if (!painter_.isActive()) painter_.begin(&pixels_);
    const raster::Box& box = cell.changed;
    painter_.setClipRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    painter_.setPen(qcolor(font.Color));
    // drawText puts the baseline at the ascent rounded to a whole pixel; so does this.
    QPointF origin(x, y + ascent_ - baseline_);
    for (const QGlyphRun& run : glyphs_) painter_.drawGlyphRun(origin, run);
    return cell;
}
