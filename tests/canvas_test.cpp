// The drawing state and the operations on it, text through the font engine included.
#include "surface/canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>

#include "gui_application.h"
#include "surface/qt_view.h"
#include "surface/text.h"

namespace {

using raster::pixel_from_bgr;

// Tests that draw build their own 220 x 220 canvas, so no pen, brush or pixel carries over from
// one test to the next. They drive it through its drawing calls and judge the result by the
// pixels, PenPos or the boxes passed to OnChange.
class Canvas : public GuiApplicationTest {
protected:
    // Counts pixels of one colour inside [left, right) x [top, bottom).
    static int count(const TCanvas& c, raster::Pixel colour, int left, int top, int right,
                     int bottom) {
        // Each match adds a bool as 0 or 1, and an empty range gives 0. The bounds reach at()
        // unclipped, so callers keep them on the surface.
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) n += c.Pixels().at(x, y) == colour;
        }
        return n;
    }
};

TEST_F(Canvas, StartsWithBlackPenWhiteBrushAndPositionAtOrigin) {
    TCanvas c(220, 220);
    EXPECT_EQ(c.Pen.Color, clBlack);
    EXPECT_EQ(c.Pen.Width, 1);
    EXPECT_EQ(c.Pen.Style, psSolid);
    EXPECT_EQ(c.Pen.Mode, pmCopy);
    EXPECT_EQ(c.Brush.Color, clWhite);
    EXPECT_EQ(c.Brush.Style, bsSolid);
    EXPECT_EQ(c.Font.Style, 0);
    EXPECT_EQ(c.PenPos, (TPoint{0, 0}));
    EXPECT_EQ(c.Width(), 220);
    // The far corner shows that the white fill reaches the last column and row.
    EXPECT_EQ(c.Pixels().at(219, 219), pixel_from_bgr(clWhite));
}

TEST_F(Canvas, ColoursAreRedInTheLowByte) {
    EXPECT_EQ(RGBToColor(0, 128, 0), clGreen);
    EXPECT_EQ(RGBToColor(0x12, 0x34, 0x56), 0x563412u);
    // The pixel format has red above blue, the reverse of the colour value, and an opaque alpha
    // byte on top.
    EXPECT_EQ(pixel_from_bgr(0x563412), 0xff123456u);
}

TEST_F(Canvas, FontHeightFromPointsRoundsHalvesAwayFromZero) {
    // Height is points * dpi / 72. 8 pt at 96 dpi is 10.67 and gives 11; 3 pt at 84 dpi is exactly
    // 3.5 and gives 4, the case that pins down the rounding of halves.
    struct Case {
        int points;
        double dpi;
        int pixels;
    } cases[] = {{30, 96, 40}, {8, 96, 11}, {9, 96, 12}, {3, 84, 4}, {30, 120, 50}, {10, 72, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(font_pixel_height(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi;
    }
}

TEST_F(Canvas, LinesMoveThePenAndJoinWithoutGaps) {
    TCanvas c(220, 220);
    c.Pen.Color = 0x0000FF;
    c.MoveTo(10, 10);
    c.LineTo(20, 10);
    c.LineTo(20, 20);
    EXPECT_EQ(c.PenPos, (TPoint{20, 20}));
    const raster::Pixel red = pixel_from_bgr(0x0000FF);
    // The first segment covers x 10 to 19 on row 10, the second y 10 to 19 in column 20. Drawing
    // end points too would give 21.
    EXPECT_EQ(count(c, red, 0, 0, 220, 220), 20) << "two segments of ten pixels each";
    EXPECT_EQ(c.Pixels().at(20, 10), red) << "the joint is drawn by the second segment";
    EXPECT_NE(c.Pixels().at(20, 20), red) << "the stroke's last point stays undrawn";
}

TEST_F(Canvas, TellsWhatChangedExceptForMoves) {
    TCanvas c(220, 220);
    std::vector<raster::Box> told;
    // Boxes are collected in call order, so the indexes below depend on the order of the drawing
    // calls.
    c.OnChange = [&](const raster::Box& b) { told.push_back(b); };
    c.MoveTo(5, 5);
    c.LineTo(5, 50);
    c.FillRect(300, 300, 400, 400);
    // Reaches past the right and bottom edges, so the box told must be cut to 220 on both sides.
    c.Rectangle(200, 210, 260, 260);
    ASSERT_EQ(told.size(), 2u) << "nothing for the move and the off-surface fill";
    EXPECT_EQ(told[0].left, 5);
    // Row 49 is the last one drawn; bottom is exclusive, like right.
    EXPECT_EQ(told[0].bottom, 50);
    EXPECT_EQ(told[1].right, 220);
    EXPECT_EQ(told[1].bottom, 220);
}

TEST_F(Canvas, TextFillsItsCellWithTheBrushThenDrawsGlyphsInTheFontColour) {
    TCanvas c(220, 220);
    c.Brush.Color = 0x0000FF;
    c.Font.Name = "Courier New";
    c.Font.Size = 30;
    c.Font.Color = clGreen;
    QFont resolved("Courier New");
    // The same height the canvas should use: 30 pt at 96 dpi is 40 pixels.
    resolved.setPixelSize(40);
    c.TextOut(10, 20, "Ahoj");

    const int right = c.PenPos.X;
    EXPECT_EQ(c.PenPos.Y, 20);
    EXPECT_EQ(QFontInfo(resolved).family().toStdString(), "Liberation Mono")
        << "\"Courier New\" resolves to its metric twin from fonts-liberation, a dependency";
    EXPECT_EQ(right, 10 + 4 * 24) << "four cells of 0.6 em at 40 pixels";
    const raster::Pixel red = pixel_from_bgr(0x0000FF);
    const raster::Pixel green = pixel_from_bgr(clGreen);
    const raster::Pixel white = pixel_from_bgr(clWhite);
    // Starts inside out, so the first pixel that isn't white sets all four sides. Right and bottom
    // are kept one past the last such pixel.
    raster::Box drawn{220, 220, 0, 0};
    for (int y = 0; y < 220; ++y) {
        for (int x = 0; x < 220; ++x) {
            if (c.Pixels().at(x, y) == white) continue;
            drawn = {std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
                     std::max(drawn.bottom, y + 1)};
        }
    }
    EXPECT_EQ(drawn.left, 10);
    EXPECT_EQ(drawn.top, 20);
    EXPECT_EQ(drawn.right, right) << "the cell ends where the next text starts";
    EXPECT_GE(drawn.bottom - 20, 40) << "the cell is at least the character height";
    EXPECT_LE(drawn.bottom - 20, 56);
    EXPECT_EQ(count(c, white, drawn.left, drawn.top, drawn.right, drawn.bottom), 0)
        << "the whole cell is opaque";
    // Two opposite corners that the glyphs leave free must show the plain brush.
    EXPECT_EQ(c.Pixels().at(drawn.right - 1, drawn.top), red);
    EXPECT_EQ(c.Pixels().at(drawn.left, drawn.bottom - 1), red);
    // Only pixels of the exact font colour count; blended glyph edges don't.
    EXPECT_GT(count(c, green, 10, 20, right, drawn.bottom), 100) << "glyphs in the font colour";
}

TEST_F(Canvas, TextIsClippedAndTheEndOfTheTextStaysTheNextStart) {
    TCanvas c(220, 220);
    c.Font.Name = "Courier New";
    c.Font.Size = 30;
    c.Brush.Color = clBlack;
    c.TextOut(200, 200, "Ahoj");
    // Only 20 columns and rows remain at (200, 200), so a black last pixel shows the cell was cut
    // at the edge, not dropped.
    EXPECT_EQ(c.Pixels().at(219, 219), pixel_from_bgr(clBlack));
    // Measured from the pen, which moves by the full text width even though most of it was
    // clipped.
    const int width = c.PenPos.X - 200;
    EXPECT_GT(width, 0);

    c.TextOut(-width - 5, 100, "Ahoj");
    EXPECT_EQ(c.PenPos.X, -5);
    EXPECT_EQ(c.Pixels().at(0, 100), pixel_from_bgr(clWhite))
        << "a text wholly left of the surface";

    // Adding the width to INT_MAX - 3 would overflow an int, so the end must stop at INT_MAX.
    c.TextOut(INT_MAX - 3, INT_MIN, "Ahoj");
    EXPECT_EQ(c.PenPos, (TPoint{INT_MAX, INT_MIN})) << "the end of the text saturates";
}

// What the font engine's own drawText makes of the same cell: the brush over the cell, the text
// on the baseline at the font's ascent, clipped to the cell.
QImage drawn_by_qt(QImage image, int x, int y, const QString& text, const QFont& font, QColor brush,
                   QColor colour) {
    QFontMetrics metrics(font);
    QRect cell(x, y, metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    QPainter painter(&image);
    painter.fillRect(cell, brush);
    // Keeps glyph parts that overhang the cell, as slanted ones can, from marking pixels outside
    // it.
    painter.setClipRect(cell & image.rect());
    painter.setFont(font);
    painter.setPen(colour);
    // drawText takes the baseline, while the cell is placed by its top, hence the added ascent.
    painter.drawText(x, y + metrics.ascent(), text);
    return image;
}

QImage image_of(const TCanvas& c) {
    // The deep copy keeps this picture unchanged when the canvas is drawn on later.
    return image_view(c.Pixels()).copy();
}

// Every call draws what drawText draws, across repeats and changes of font, text and place.
TEST_F(Canvas, TextDrawsWhatTheFontEngineDrawsAcrossRepeatsAndChanges) {
    struct Case {
        const char* name;
        int size;
        int style;
        const char* text;
        int x, y;
    } cases[] = {{"Courier New", 30, 0, "Ahoj", 10, 20},
                 {"Courier New", 30, 0, "Ahoj", 150, 190},
                 {"Courier New", 30, 0, "Ahoj", -13, -9},
                 {"Courier New", 30, 0, "Pis a kresli", 3, 100},
                 {"Courier New", 12, fsBold, "Ahoj", 37, 61},
                 {"", 0, 0, "Ahoj", 0, 0},
                 {"", 0, fsItalic | fsUnderline, "Wij", 100, 100},
                 {"Courier New", 30, 0, "Ahoj", 200, 3}};
    // One canvas serves all cases, so anything wrongly kept from an earlier font, text or colour
    // shows up in a later one.
    TCanvas c(220, 220);
    // Text on the surface is sized at 96 dpi whatever the screen.
    const double dpi = 96;
    int n = 0;
    for (const Case& k : cases) {
        c.Font.Name = k.name;
        c.Font.Size = k.size;
        c.Font.Style = k.style;
        // Colours differ in every case. Blue climbs by 40 and wraps in the last one, where 280
        // becomes 24.
        c.Font.Color = RGBToColor(0, 128, uint8_t(40 * n));
        c.Brush.Color = RGBToColor(uint8_t(200 - 20 * n), 30, 90);
        QFont font = k.name[0] ? QFont(k.name) : QFont();
        // Size 0 leaves the default font's own size in place.
        if (k.size > 0) font.setPixelSize(font_pixel_height(k.size, dpi));
        font.setBold(k.style & fsBold);
        font.setItalic(k.style & fsItalic);
        font.setUnderline(k.style & fsUnderline);
        // Must come before TextOut: the expected picture starts from the surface as the earlier
        // cases left it.
        QImage expected = drawn_by_qt(image_of(c), k.x, k.y, k.text, font, qcolor(c.Brush.Color),
                                      qcolor(c.Font.Color));
        c.TextOut(k.x, k.y, k.text);
        QImage actual = image_of(c);
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 220; ++x) {
                // Stops at the first differing pixel, since a misplaced text would otherwise
                // report thousands.
                ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y))
                    << "case " << n << " \"" << k.text << "\" at (" << k.x << ", " << k.y
                    << "): pixel (" << x << ", " << y << ")";
            }
        }
        ++n;
    }
}

TEST_F(Canvas, MissingFontFallsBackToASubstitute) {
    TCanvas c(220, 220);
    c.Font.Name = "No Such Font Family Anywhere";
    c.Font.Size = 20;
    c.Brush.Color = clBlack;
    c.Font.Color = clWhite;
    c.TextOut(0, 0, "Ahoj");
    EXPECT_GT(c.PenPos.X, 0);
    // 20 pt is 27 pixels high, so counting 20 rows stays clear of the white surface below the
    // black cell.
    EXPECT_GT(count(c, pixel_from_bgr(clWhite), 0, 0, c.PenPos.X, 20), 20);
}

}  // namespace
