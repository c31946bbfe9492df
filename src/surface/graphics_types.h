#pragma once

#include <QString>
#include <cstdint>

#include "surface/color.h"

// The plain values the canvas and the text drawing both speak: points, rectangles and fonts.

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// An empty name and a size of 0 stand for the platform's default font and size.
struct TFont {
    QString Name;
    int Size = 0;
    TGraphicsColor Color = clBlack;
    int Style = 0;  // TFontStyle flags
};
