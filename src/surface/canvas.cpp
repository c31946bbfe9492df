/*
 * Forwards drawing calls to the raster, turning the pen and brush colours into pixels at the time
 * of the call. The box that comes back goes through changed, which drops empty ones. PenPos
 * carries the position between MoveTo, LineTo and TextOut.
 */
#include "surface/canvas.h"

#include "surface/text.h"

using raster::pixel_from_bgr;

TCanvas::TCanvas(int32_t width, int32_t height) : raster_(width, height) {}

void TCanvas::changed(const raster::Box& box) {
    if (!box.empty() && OnChange) OnChange(box);
}

void TCanvas::FillRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    changed(raster_.fill_rect(X1, Y1, X2, Y2, pixel_from_bgr(Brush.Color)));
}

void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    changed(
        raster_.rectangle(X1, Y1, X2, Y2, pixel_from_bgr(Pen.Color), pixel_from_bgr(Brush.Color)));
}

void TCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    changed(
        raster_.ellipse(X1, Y1, X2, Y2, pixel_from_bgr(Pen.Color), pixel_from_bgr(Brush.Color)));
}

void TCanvas::TextOut(int32_t X, int32_t Y, const QString& Text) {
    TextCell cell = draw_text(raster_, X, Y, Text, Font, pixel_from_bgr(Brush.Color));
    PenPos = {cell.pen_x, Y};
    changed(cell.changed);
}

void TCanvas::MoveTo(int32_t X, int32_t Y) {
    PenPos = {X, Y};
}

void TCanvas::LineTo(int32_t X, int32_t Y) {
    raster::Box box = raster_.line(PenPos.X, PenPos.Y, X, Y, pixel_from_bgr(Pen.Color));
    // Set before the notification, so a listener that reads PenPos already sees the end point.
    PenPos = {X, Y};
    changed(box);
}
