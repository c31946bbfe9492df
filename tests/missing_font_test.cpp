// Run with FONTCONFIG_FILE set to tests/data/fonts_without_liberation.conf, which hides the
// Liberation fonts as on a machine without fonts-liberation: "Ahoj" in "Courier New", as "Pis"
// writes it, still draws, in whatever font the platform puts in its place.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "gui_application.h"
#include "surface/canvas.h"

namespace {

class MissingFont : public GuiApplicationTest {};

TEST_F(MissingFont, CourierNewWithoutItsSubstituteStillDrawsEveryLetter) {
    QString family = QFontInfo(QFont("Courier New")).family();
    ASSERT_FALSE(family.startsWith("Liberation"))
        << "the font configuration did not hide Liberation: " << family.toStdString();

    TCanvas c(220, 220);
    c.Font.Name = "Courier New";
    c.Font.Size = 30;
    c.Font.Color = clGreen;
    const int left = 10, top = 60;
    c.TextOut(left, top, "Ahoj");
    const int width = c.PenPos.X - left;
    ASSERT_GT(width, 40) << "four letters of a 40-pixel font in " << family.toStdString();

    // On the white brush every pixel that is not white is ink; each letter's quarter has some,
    // and the strokes are wide enough to have pixels of the font's own colour.
    int green = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        int ink = 0;
        for (int y = top; y < top + 60; ++y) {
            for (int x = left + quarter * width / 4; x < left + (quarter + 1) * width / 4; ++x) {
                raster::Pixel p = c.Pixels().at(x, y);
                ink += p != raster::pixel_from_bgr(clWhite);
                green += p == raster::pixel_from_bgr(clGreen);
            }
        }
        EXPECT_GT(ink, 20) << "letter " << quarter + 1 << " of \"Ahoj\" in "
                           << family.toStdString();
    }
    EXPECT_GT(green, 40) << "in " << family.toStdString();
}

}  // namespace
