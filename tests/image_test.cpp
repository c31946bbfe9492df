// The image control: its surface, how it paints it at the screen's device pixel ratio, and the
// part it repaints. Run once as is and once with QT_SCALE_FACTOR=2.
#include "widgets/image.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPixmap>
#include <QTest>
#include <memory>
#include <vector>

#include "finalize_application.h"
#include "widgets/application.h"

namespace {

// Checks TImage through real paint and mouse events. Each test gets a new window with a 30 x 20
// image at (5, 7), while the application is initialised once for the suite. The first Canvas()
// call makes the surface at the size the control has then, so tests that need the two sizes to
// differ call it first and resize afterwards. Painting is compared device pixel by device pixel
// with the surface or the background; tests that count repaints or send clicks first wait until
// the window is exposed.
class Image : public testing::Test {
protected:
    static void SetUpTestSuite() { Application->Initialize(); }

    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(100, 80);
        // The window is the parent and deletes the image with itself, so the plain pointer is good
        // only until the next SetUp().
        image = new TImage(window.get());
        image->setGeometry(5, 7, 30, 20);
    }

    std::unique_ptr<QWidget> window;
    TImage* image = nullptr;
};

// Records the rectangles of the paint events a widget gets.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            rects.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
        }
        // Passing the event on lets the widget still paint; true would swallow it.
        return false;
    }
    std::vector<QRect> rects;
};

TEST_F(Image, RunsAtTheScaleFactorAsked) {
    bool ok = false;
    // With the variable unset the text is empty, ok becomes false and a ratio of 1 is expected.
    double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    EXPECT_EQ(image->devicePixelRatio(), ok ? asked : 1.0);
}

TEST_F(Image, MakesItsSurfaceOnFirstUseAtItsSizeAndNeverResizesIt) {
    image->resize(30, 20);
    TCanvas& canvas = image->Canvas();
    EXPECT_EQ(canvas.Width(), 30);
    EXPECT_EQ(canvas.Height(), 20);
    image->resize(50, 60);
    EXPECT_EQ(&image->Canvas(), &canvas);
    EXPECT_EQ(image->Canvas().Width(), 30);
    EXPECT_EQ(image->Canvas().Height(), 20);
}

// A one-pixel checkerboard: any scaling that blends neighbours shows at once.
TEST_F(Image, PaintsEverySurfacePixelAsACrispBlockAtTheTopLeft) {
    TCanvas& canvas = image->Canvas();
    for (int y = 0; y < 20; ++y) {
        // Odd rows start one pixel later, which makes the checkerboard. The colours differ from
        // pixel to pixel and fit a byte: at most 8 * 29 = 232 and 12 * 19 = 228.
        for (int x = y % 2; x < 30; x += 2) {
            canvas.Pen.Color = RGBToColor(uint8_t(8 * x), uint8_t(12 * y), 0);
            canvas.MoveTo(x, y);
            // LineTo leaves out its end point, so this sets the single pixel (x, y).
            canvas.LineTo(x + 1, y);
        }
    }
    // Larger than the surface, so painting that stretched or centred the surface in the control
    // would show up in the grab.
    image->resize(40, 30);
    QPixmap shot = image->grab(QRect(0, 0, 30, 20));
    int ratio = int(shot.devicePixelRatio());
    QImage painted = shot.toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(painted.size(), QSize(30 * ratio, 20 * ratio));
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            // Whole division finds the surface pixel of a block: at ratio 2, device columns 6 and
            // 7 both belong to column 3.
            raster::Pixel want = canvas.Pixels().at(x / ratio, y / ratio);
            ASSERT_EQ(painted.pixel(x, y), want) << "device pixel (" << x << ", " << y << ")";
        }
    }
}

// It paints everything it covers itself, the form's background where it has no surface: before
// the surface is made, and past its edges once the control has grown.
TEST_F(Image, PaintsTheFormsBackgroundWhereItHasNoSurface) {
    const QRgb background = window->palette().window().color().rgb();
    auto painted = [&] { return image->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Has to be grabbed before the first Canvas() call below, which makes the surface.
    QImage before = painted();
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            ASSERT_EQ(before.pixel(x, y), background) << "no surface: (" << x << ", " << y << ")";
        }
    }

    TCanvas& canvas = image->Canvas();
    canvas.Brush.Color = clBlack;
    canvas.FillRect(0, 0, 30, 20);
    image->resize(40, 30);
    QImage after = painted();
    int ratio = int(after.devicePixelRatio());
    ASSERT_EQ(after.size(), QSize(40 * ratio, 30 * ratio));
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            // At ratio 2, device column 59 is still surface column 29, while 60 falls on column
            // 30, past the edge.
            bool on_surface = x / ratio < 30 && y / ratio < 20;
            ASSERT_EQ(after.pixel(x, y), on_surface ? raster::pixel_from_bgr(clBlack) : background)
                << "device pixel (" << x << ", " << y << ")";
        }
    }
}

TEST_F(Image, RepaintsOnlyTheRectangleAnOperationChanged) {
    TCanvas& canvas = image->Canvas();
    PaintLog log(image);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.rects.empty(); }));
    // Showing the window paints the image too; that event is awaited and dropped so that the next
    // one comes from the drawing.
    log.rects.clear();

    // Moving the pen changes no pixel, so it must not widen the repainted rectangle to take in
    // (25, 15).
    canvas.MoveTo(25, 15);
    canvas.FillRect(2, 3, 6, 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.rects.empty(); }));
    // FillRect leaves out its right and bottom edges: 6 - 2 = 4 wide and 8 - 3 = 5 high.
    EXPECT_EQ(log.rects.front(), QRect(2, 3, 4, 5));
}

TEST_F(Image, NeverTakesFocusAndHasAnAccessibleName) {
    EXPECT_EQ(image->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(image->accessibleName(), "Kresliaca plocha");
    EXPECT_FALSE(image->accessibleDescription().isEmpty());
}

struct Report {
    TMouseButton button;
    TShiftState shift;
    int x;
    int y;
};

TEST_F(Image, ReportsTheButtonAndThePointerInSurfacePixels) {
    std::vector<Report> downs, ups;
    image->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        downs.push_back({b, s, x, y});
    };
    image->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        ups.push_back({b, s, x, y});
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWindow* handle = window->windowHandle();
    // The clicks go to the window, so the image's place in it is added; the handlers must report
    // positions without it.
    QPoint origin = image->pos();
    QTest::mousePress(handle, Qt::RightButton, {}, origin + QPoint(3, 4));
    QTest::mousePress(handle, Qt::MiddleButton, Qt::ShiftModifier, origin + QPoint(0, 19));
    QTest::mouseRelease(handle, Qt::MiddleButton, {}, origin + QPoint(29, 0));
    // Outside the image, yet still reported to it because the press began there, with coordinates
    // that are neither clamped nor made positive.
    QTest::mouseRelease(handle, Qt::RightButton, {}, origin + QPoint(-2, 25));

    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(downs[0].button, mbRight);
    EXPECT_EQ(downs[0].shift, unsigned(ssRight));
    EXPECT_EQ((QPoint{downs[0].x, downs[0].y}), QPoint(3, 4));
    EXPECT_EQ(downs[1].button, mbMiddle);
    // The shift state holds the button just pressed as well as the right one, which is still down
    // from the first press.
    EXPECT_EQ(downs[1].shift, unsigned(ssShift | ssRight | ssMiddle));
    EXPECT_EQ((QPoint{downs[1].x, downs[1].y}), QPoint(0, 19));
    EXPECT_EQ(ups[0].button, mbMiddle);
    EXPECT_EQ((QPoint{ups[0].x, ups[0].y}), QPoint(29, 0));
    EXPECT_EQ(ups[1].button, mbRight);
    EXPECT_EQ((QPoint{ups[1].x, ups[1].y}), QPoint(-2, 25));
}

}  // namespace
