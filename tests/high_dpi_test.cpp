// Run at the display scales users have: screens of 96 to 192 dpi and QT_SCALE_FACTOR 1.25 to 2,
// each expected to give the device pixel ratio in KRESLENIE_EXPECTED_SCALE, whole or not. The
// window shows each surface pixel as a block of whole device pixels in its own colour, the
// pointer, at whole or fractional logical pixels, lands on the surface pixel shown under it, and
// captions and text are the size they have at 96 dpi.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <set>
#include <vector>

#include "form_fixture.h"

// gtest shows a font by its description rather than its bytes.
void PrintTo(const QFont& font, std::ostream* out) {
    *out << font.toString().toStdString();
}

namespace {

double expected_scale() {
    const char* scale = std::getenv("KRESLENIE_EXPECTED_SCALE");
    return scale ? std::atof(scale) : 0;
}

class HighDpi : public form_test::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_GT(expected_scale(), 0) << "KRESLENIE_EXPECTED_SCALE is not set";
        ASSERT_DOUBLE_EQ(Form1->devicePixelRatioF(), expected_scale());
    }

    static const raster::Raster& pixels() { return Form1->Image1->Canvas().Pixels(); }

    // The window's device pixels as the window system was last given them, once every repaint
    // asked for is done.
    static QImage shown() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The offscreen platform's backing store keeps what was flushed in an image of its own.
        auto* store = dynamic_cast<QImage*>(Form1->backingStore()->paintDevice());
        if (!store) {
            ADD_FAILURE() << "the backing store keeps no image";
            return {};
        }
        return store->convertToFormat(QImage::Format_RGB32);
    }
};

// The drawing area's corner among the window's device pixels: the one nearest its logical corner.
QPoint area_corner() {
    return (QPointF(Form1->Image1->pos()) * expected_scale()).toPoint();
}

// The surface pixel under the centre of device pixel d of a side, the area being `device` device
// pixels across for 220 surface pixels: nearest-neighbour sampling.
int sampled(int d, int device) {
    return int(std::floor((d + 0.5) * 220 / device));
}

// Every device pixel of the area shows the surface pixel under its centre, so that each surface
// pixel is a block of whole device pixels of its colour, of the factor rounded down or up, and
// the blocks tile round(220 x factor) device pixels from the corner.
int blocks_off(const QImage& screen, const char* after) {
    const double k = expected_scale();
    const int device = int(std::lround(220 * k));
    std::vector<int> sizes(220);
    for (int d = 0; d < device; ++d) ++sizes[size_t(sampled(d, device))];
    for (int s = 0; s < 220; ++s) {
        if (sizes[size_t(s)] != int(std::floor(k)) && sizes[size_t(s)] != int(std::ceil(k))) {
            ADD_FAILURE() << "surface pixel " << s << " takes " << sizes[size_t(s)]
                          << " device pixels";
        }
    }
    const QPoint corner = area_corner();
    const raster::Raster& surface = Form1->Image1->Canvas().Pixels();
    int wrong = 0;
    for (int dy = 0; dy < device; ++dy) {
        for (int dx = 0; dx < device; ++dx) {
            const int x = sampled(dx, device), y = sampled(dy, device);
            raster::Pixel want = surface.at(x, y);
            QRgb got = screen.pixel(corner + QPoint(dx, dy));
            if (got == want) continue;
            if (++wrong <= 5) {
                ADD_FAILURE() << "after " << after << ", surface pixel (" << x << ", " << y
                              << ") is " << std::hex << want << " but device pixel (" << std::dec
                              << dx << ", " << dy << ") of the area is " << std::hex << got;
            }
        }
    }
    return wrong;
}

TEST_F(HighDpi, EverySurfacePixelIsAWholeBlockOfItsColourAfterEveryRepaint) {
    ASSERT_EQ(Form1->Image1->grab().size(), QSize(int(std::lround(220 * expected_scale())),
                                                  int(std::lround(220 * expected_scale()))));
    // The board redraws the whole area; a freehand stroke and the text each only their boxes,
    // whose edges a fractional factor puts inside device pixels.
    Form1->Button7->click();
    EXPECT_EQ(blocks_off(shown(), "Sachovnica"), 0);

    TCanvas& canvas = Form1->Image1->Canvas();
    canvas.Pen.Color = RGBToColor(200, 30, 40);
    QPoint previous(3, 5);
    canvas.MoveTo(previous.x(), previous.y());
    for (int i = 1; i <= 40; ++i) {
        QPoint next(3 + 5 * i, 5 + (i % 2 ? 7 : 0) + 4 * i);
        canvas.LineTo(next.x(), next.y());
        shown();
    }
    EXPECT_EQ(blocks_off(shown(), "a stroke"), 0);

    for (uint32_t tick : {1u, 7u, 42u}) {
        fix_tick(tick);
        Form1->Button1->click();
        shown();
    }
    EXPECT_EQ(blocks_off(shown(), "Pis"), 0);

    std::set<raster::Pixel> colours;
    for (int y = 0; y < pixels().height(); ++y) {
        for (int x = 0; x < pixels().width(); ++x) colours.insert(pixels().at(x, y));
    }
    EXPECT_GE(colours.size(), 4u) << "the figures drew nothing to look at";
}

// A drag given in logical coordinates of the drawing area; at fractional factors a position may
// lie in a block whose surface pixel is not its whole part.
struct Drag {
    QPointF press;
    QPointF to;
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

// Every surface pixel in a colour of its own, from its coordinates.
void paint_coordinates(TCanvas& canvas) {
    for (int y = 0; y < 220; ++y) {
        for (int x = 0; x < 220; ++x) {
            canvas.Brush.Color = RGBToColor(uint8_t(x), uint8_t(y), 0);
            canvas.FillRect(x, y, x + 1, y + 1);
        }
    }
}

TEST_P(PointerAtHighDpi, DrawsOnThePixelShownUnderThePointer) {
    const Drag& drag = GetParam();
    // Which surface pixel the window shows at the pointer's device pixel, read off the screen.
    paint_coordinates(Form1->Image1->Canvas());
    const QImage screen = shown();
    auto under = [&](QPointF at) {
        QPointF device = QPointF(Form1->Image1->mapTo(Form1, at)) * expected_scale();
        QRgb seen =
            screen.pixel(int(std::floor(device.x() + 1e-9)), int(std::floor(device.y() + 1e-9)));
        return QPoint(qRed(seen), qGreen(seen));
    };
    const QPoint first = under(drag.press), end = under(drag.to);

    Form1->Button2->click();
    Form1->Image1->Canvas().Pen.Color = clBlack;
    const raster::Pixel white = raster::pixel_from_bgr(clWhite);
    send(QEvent::MouseButtonPress, drag.press, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, drag.to, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, drag.to, Qt::NoButton, Qt::LeftButton);

    // Every stroke here runs along a row or a column, so its pixels are easy to name.
    ASSERT_TRUE(first.x() == end.x() || first.y() == end.y())
        << "(" << first.x() << ", " << first.y() << ") to (" << end.x() << ", " << end.y() << ")";
    QPoint step((end.x() > first.x()) - (end.x() < first.x()),
                (end.y() > first.y()) - (end.y() < first.y()));
    Pixels expected;
    for (QPoint p = first; p != end; p += step) expected.insert({p.x(), p.y()});
    Pixels drawn;
    for (int y = 0; y < pixels().height(); ++y) {
        for (int x = 0; x < pixels().width(); ++x) {
            if (pixels().at(x, y) != white) drawn.insert({x, y});
        }
    }
    EXPECT_EQ(without(expected, drawn), Pixels{}) << "stroke pixels left white";
    EXPECT_EQ(without(drawn, expected), Pixels{}) << "pixels drawn off the stroke";
}

// Whole and half pixels; positions whose device pixel shows another surface pixel than their
// whole part (1.6 and 0.8 at 1.25, 2.8 and 0.8 at 1.5, 5 at 1.75); the area's edges.
INSTANTIATE_TEST_SUITE_P(WholeFractionalAndBlockEdges, PointerAtHighDpi,
                         testing::Values(Drag{{30, 40}, {50, 40}}, Drag{{30.5, 60.5}, {50.5, 60.5}},
                                         Drag{{100.5, 10}, {100.5, 30.5}},
                                         Drag{{1.6, 90}, {45.5, 90}}, Drag{{2.8, 91}, {2.8, 120.2}},
                                         Drag{{5, 92.4}, {65.6, 92.4}},
                                         Drag{{0.8, 150}, {0.8, 100}}, Drag{{0, 0}, {0.5, 219.5}},
                                         Drag{{219.5, 219.5}, {219.5, 200}},
                                         Drag{{219.9, 0.5}, {180.3, 0.5}}));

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
