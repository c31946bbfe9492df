// Run at the display scales users have: screens of 96 to 192 dpi and QT_SCALE_FACTOR 1.5 and 2,
// each expected to give the whole device pixel ratio in KRESLENIE_EXPECTED_SCALE. The drawing
// area shows each surface pixel as a crisp block of that size, the pointer, at whole or
// fractional logical pixels, lands on the surface pixel it is over, and captions and text are
// the size they have at 96 dpi.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <set>

#include "form_fixture.h"

// gtest shows a font by its description rather than its bytes.
void PrintTo(const QFont& font, std::ostream* out) {
    *out << font.toString().toStdString();
}

namespace {

int expected_scale() {
    const char* scale = std::getenv("KRESLENIE_EXPECTED_SCALE");
    return scale ? std::atoi(scale) : 0;
}

class HighDpi : public form_test::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_GT(expected_scale(), 0) << "KRESLENIE_EXPECTED_SCALE is not set";
        ASSERT_EQ(Form1->Image1->devicePixelRatio(), expected_scale());
    }

    static const raster::Raster& pixels() { return Form1->Image1->Canvas().Pixels(); }
};

TEST_F(HighDpi, EverySurfacePixelIsAUniformBlockOfItsColour) {
    // Random rings, a one-pixel grid on top and a freehand diagonal: edges everywhere.
    Form1->Button6->click();
    Form1->Button7->click();
    TCanvas& canvas = Form1->Image1->Canvas();
    canvas.MoveTo(3, 5);
    canvas.LineTo(200, 217);

    std::set<raster::Pixel> colours;
    for (int y = 0; y < pixels().height(); ++y) {
        for (int x = 0; x < pixels().width(); ++x) colours.insert(pixels().at(x, y));
    }
    ASSERT_GE(colours.size(), 3u) << "the figures drew nothing to look at";

    const int k = expected_scale();
    QPixmap shot = Form1->Image1->grab();
    ASSERT_EQ(shot.devicePixelRatio(), k);
    ASSERT_EQ(shot.size(), QSize(220 * k, 220 * k));
    QImage screen = shot.toImage().convertToFormat(QImage::Format_RGB32);

    int wrong = 0;
    for (int y = 0; y < pixels().height(); ++y) {
        for (int x = 0; x < pixels().width(); ++x) {
            raster::Pixel want = pixels().at(x, y);
            for (int dy = 0; dy < k; ++dy) {
                for (int dx = 0; dx < k; ++dx) {
                    QRgb got = screen.pixel(k * x + dx, k * y + dy);
                    if (got == want) continue;
                    if (++wrong <= 10) {
                        ADD_FAILURE() << "surface pixel (" << x << ", " << y << ") is " << std::hex
                                      << want << " but screen pixel (" << std::dec << k * x + dx
                                      << ", " << k * y + dy << ") is " << std::hex << got;
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "screen pixels that differ from their surface pixel";
}

// A drag given in logical coordinates of the drawing area; at device pixel ratio 2 a half
// coordinate is the second device pixel of a surface pixel.
struct Drag {
    QPointF press;
    QPointF to;
    QPoint first;  // the surface pixel the stroke starts on
    QPoint end;    // the surface pixel it stops short of
};

void PrintTo(const Drag& drag, std::ostream* out) {
    *out << "drag from (" << drag.press.x() << ", " << drag.press.y() << ") to (" << drag.to.x()
         << ", " << drag.to.y() << ")";
}

class PointerAtHighDpi : public HighDpi, public testing::WithParamInterface<Drag> {
protected:
    // Takes the window system's road: Qt turns the position into device pixels and back.
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons held, Qt::MouseButton button) {
        QPointF in_window = Form1->Image1->mapTo(Form1, at);
        timestamp_ += 1000;
        qt_handleMouseEvent(window(), in_window, Form1->mapToGlobal(in_window), held, button, type,
                            Qt::NoModifier, timestamp_);
    }

    static int timestamp_;
};

int PointerAtHighDpi::timestamp_ = 0;

using Pixels = std::set<std::pair<int, int>>;

Pixels without(const Pixels& from, const Pixels& taken) {
    Pixels rest;
    std::set_difference(from.begin(), from.end(), taken.begin(), taken.end(),
                        std::inserter(rest, rest.end()));
    return rest;
}

TEST_P(PointerAtHighDpi, DrawsOnThePixelUnderThePointer) {
    const Drag& drag = GetParam();
    Form1->Button2->click();
    Form1->Image1->Canvas().Pen.Color = clBlack;
    const raster::Pixel white = raster::pixel_from_bgr(clWhite);

    send(QEvent::MouseButtonPress, drag.press, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, drag.to, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, drag.to, Qt::NoButton, Qt::LeftButton);

    // Every stroke here runs along a row or a column, so its pixels are easy to name.
    QPoint step((drag.end.x() > drag.first.x()) - (drag.end.x() < drag.first.x()),
                (drag.end.y() > drag.first.y()) - (drag.end.y() < drag.first.y()));
    Pixels expected;
    for (QPoint p = drag.first; p != drag.end; p += step) expected.insert({p.x(), p.y()});
    Pixels drawn;
    for (int y = 0; y < pixels().height(); ++y) {
        for (int x = 0; x < pixels().width(); ++x) {
            if (pixels().at(x, y) != white) drawn.insert({x, y});
        }
    }
    EXPECT_EQ(without(expected, drawn), Pixels{}) << "stroke pixels left white";
    EXPECT_EQ(without(drawn, expected), Pixels{}) << "pixels drawn off the stroke";
}

INSTANTIATE_TEST_SUITE_P(WholeAndHalfPixels, PointerAtHighDpi,
                         testing::Values(Drag{{30, 40}, {50, 40}, {30, 40}, {50, 40}},
                                         Drag{{30.5, 60.5}, {50.5, 60.5}, {30, 60}, {50, 60}},
                                         Drag{{100.5, 10}, {100.5, 30.5}, {100, 10}, {100, 30}},
                                         Drag{{0, 0}, {0.5, 219.5}, {0, 0}, {0, 219}},
                                         Drag{{219.5, 219.5}, {219.5, 200}, {219, 219}, {219, 200}},
                                         Drag{{219.5, 0.5}, {180, 0.5}, {219, 0}, {180, 0}}));

// Each button's font, measured on the button as the screen shows it, is the desktop's font as at
// 96 dpi, so every caption has the room around it that it has at 96 dpi.
void expect_buttons_as_at_96_dpi(const QFont& desktop) {
    QImage at_96_dpi(1, 1, QImage::Format_RGB32);
    at_96_dpi.setDotsPerMeterX(3780);
    at_96_dpi.setDotsPerMeterY(3780);
    ASSERT_EQ(at_96_dpi.logicalDpiY(), 96);
    QFontMetricsF expected(desktop, &at_96_dpi);
    for (QPushButton* button : Form1->findChildren<QPushButton*>()) {
        QFontMetricsF shown(button->font(), button);
        EXPECT_DOUBLE_EQ(shown.height(), expected.height()) << button->text().toStdString();
        EXPECT_DOUBLE_EQ(shown.horizontalAdvance(button->text()),
                         expected.horizontalAdvance(button->text()))
            << button->text().toStdString();
    }
}

TEST_F(HighDpi, CaptionsHaveTheirSizeAt96Dpi) {
    expect_buttons_as_at_96_dpi(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

// A desktop that sets the application's font (qt6ct 0.7 and 0.11, KDE) and announces it again
// and again: the window shows the new font as at 96 dpi, sized once. The program sizes only its
// windows' fonts, so the application's stays the desktop's, which a theme may still replace.
TEST_F(HighDpi, DesktopFontSetWhileRunningIsSizedOnce) {
    const QFont desktop = QApplication::font();
    EXPECT_EQ(desktop, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QFont changed("DejaVu Sans", 14);
    QApplication::setFont(changed);
    for (int i = 0; i < 3; ++i) {
        QEvent announced(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &announced);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(QApplication::font(), changed);
    expect_buttons_as_at_96_dpi(changed);
    QApplication::setFont(desktop);
    QCoreApplication::sendPostedEvents();
    expect_buttons_as_at_96_dpi(desktop);
}

// "Ahoj" in 30-point "Courier New" fills its 96 x 45 cell with the brush whatever the screen.
TEST_F(HighDpi, TextCellHasItsSizeAt96Dpi) {
    using form_test::next_random;
    // A tick whose position leaves the whole cell on the surface.
    uint32_t tick = 0;
    int x = 0, y = 0;
    for (;; ++tick) {
        std::mt19937 generator(tick);
        y = next_random(generator, 220);
        x = next_random(generator, 220);
        if (x + 96 <= 220 && y + 45 <= 220) break;
    }
    fix_tick(tick);
    Form1->Image1->Canvas().Brush.Color = clBlack;
    Form1->Button1->click();

    QRect changed;
    const raster::Pixel white = raster::pixel_from_bgr(clWhite);
    for (int py = 0; py < pixels().height(); ++py) {
        for (int px = 0; px < pixels().width(); ++px) {
            if (pixels().at(px, py) != white) changed |= QRect(px, py, 1, 1);
        }
    }
    EXPECT_EQ(changed, QRect(x, y, 96, 45));
    EXPECT_EQ(Form1->Image1->Canvas().PenPos.X, x + 96);
}

}  // namespace
