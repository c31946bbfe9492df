#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "raster/raster.h"
#include "surface/color.h"
#include "surface/graphics_types.h"

enum TPenStyle { psSolid };
enum TPenMode { pmCopy };
enum TBrushStyle { bsSolid };

struct TPen {
    TGraphicsColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

struct TBrush {
    TGraphicsColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// The drawing state of one surface and the operations that draw on it with that state.
class TCanvas {
public:
    TCanvas(int32_t width, int32_t height);
    // A copy would tell the original's owner of its own changes through OnChange.
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos;

    void FillRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void FillRect(const TRect& Rect) { FillRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
    void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void TextOut(int32_t X, int32_t Y, const QString& Text);
    void MoveTo(int32_t X, int32_t Y);
    void LineTo(int32_t X, int32_t Y);

    int32_t Width() const { return raster_.width(); }
    int32_t Height() const { return raster_.height(); }
    const raster::Raster& Pixels() const { return raster_; }

    // Told the box each drawing operation changed; boxes that missed the surface are not told.
    std::function<void(const raster::Box&)> OnChange;

private:
    void changed(const raster::Box& box);

    raster::Raster raster_;
};
