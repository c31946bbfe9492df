// The main window under 100 000 random events: its surface stays 220 x 220, no handler throws,
// and afterwards it still answers the buttons and the mouse as it did at the start.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "form_fixture.h"
#include "soak_driver.h"

namespace form_test {
namespace {

// KRESLENIE_SOAK_EVENTS overrides the count.
int64_t event_count() {
    const char* asked = std::getenv("KRESLENIE_SOAK_EVENTS");
    return asked && *asked ? std::atoll(asked) : 100000;
}

class Soak : public FormTest {
protected:
    // Erase whitens the whole surface, "pyramida" draws the pyramid in the current pen, and a left
    // drag draws its line.
    static void expect_it_still_answers() {
        QTest::mouseClick(window(), Qt::LeftButton, {}, on_area({110, 200}));
        click(Form1->Button2);
        EXPECT_EQ(difference(surface(), drawn("")), "") << "after erasing";

        TGraphicsColor pen = Form1->Image1->Canvas().Pen.Color;
        click(Form1->Button4);
        QTest::mousePress(window(), Qt::LeftButton, {}, on_area({10, 200}));
        QTest::mouseMove(window(), on_area({60, 210}));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, on_area({60, 210}));
        std::string expected =
            "pen " + std::to_string(pen) + "\n" + pyramid_ops() + "moveto 10 200\nlineto 60 210\n";
        EXPECT_EQ(difference(surface(), drawn(expected)), "") << "after pyramida and a drag";
        EXPECT_FALSE(kreslim);
    }

    static void expect_whole(const SoakDriver& driver) {
        EXPECT_EQ(Form1->Image1->Canvas().Width(), 220);
        EXPECT_EQ(Form1->Image1->Canvas().Height(), 220);
        EXPECT_EQ(Form1->Image1->geometry(), QRect(8, 16, 220, 220));
        EXPECT_EQ(Form1->size(), QSize(341, 247));
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_TRUE(driver.thrown().empty()) << driver.thrown().front();
        expect_it_still_answers();
    }
};

TEST_F(Soak, RandomEventsLeaveTheWindowWholeAndAnswering) {
    const int64_t total = event_count();
    SoakDriver driver(*Form1, 20260611);
    for (int part = 1; part <= 4; ++part) {
        driver.run(total * part / 4 - driver.sent());
        driver.settle();
        SCOPED_TRACE(std::to_string(driver.sent()) + " events sent");
        expect_whole(driver);
    }
    EXPECT_EQ(driver.sent(), total);
    // Through Qt, every button was clicked and the area heard the mouse: the events went where
    // a user's would.
    for (const char* handler :
         {"Button1Click", "Button2Click", "Button3Click", "Button4Click", "Button5Click",
          "Button6Click", "Button7Click", "Image1MouseDown", "Image1MouseMove", "Image1MouseUp"}) {
        EXPECT_GT(driver.calls().at(handler), total / 1000) << handler;
    }
}

// Positions the soak sends that the window system could report only through a grab far out: at
// and beyond the ends of int in the area's coordinates. Past the end the area hears the end.
struct FarRow {
    const char* name;
    QPointF to;  // in the area's coordinates
    std::string drawn;
};

void PrintTo(const FarRow& row, std::ostream* out) {
    *out << row.name;
}

const FarRow far_rows[] = {
    {"AtTheRightEnd", {2147483647.0, 100}, "lineto 2147483647 100\n"},
    {"JustPastTheRightEnd", {2147483648.5, 100}, "lineto 2147483647 100\n"},
    {"FarPastTheRightEnd", {2147483647.0 + 1e6, 100}, "lineto 2147483647 100\n"},
    {"AtTheTopEnd", {100, -2147483648.0}, "lineto 100 -2147483648\n"},
    {"JustPastTheTopEnd", {100, -2147483648.5}, "lineto 100 -2147483648\n"},
    {"PastTheBottomLeftCorner", {-1e15, 1e15}, "lineto -2147483648 2147483647\n"},
    {"PastTheTopRightCorner", {1e15, -1e15}, "lineto 2147483647 -2147483648\n"},
};

class FarPointer : public FormTest, public testing::WithParamInterface<FarRow> {
protected:
    // Straight from the window system, where positions are not rounded to int.
    static void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at) {
        QPointF in_window = at + QPointF(Form1->Image1->geometry().topLeft());
        QTest::lastMouseTimestamp += 1000;
        qt_handleMouseEvent(window(), in_window, in_window + QPointF(window()->position()), held,
                            button, type, {}, QTest::lastMouseTimestamp);
        QCoreApplication::processEvents();
    }
};

TEST_P(FarPointer, ALeftDragEndsTheLineWhereThePointerIs) {
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {110, 100});
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, GetParam().to);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, GetParam().to);
    EXPECT_EQ(difference(surface(), drawn("moveto 110 100\n" + GetParam().drawn)), "");
    EXPECT_FALSE(kreslim);
}

INSTANTIATE_TEST_SUITE_P(Soak, FarPointer, testing::ValuesIn(far_rows),
                         [](const testing::TestParamInfo<FarRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace form_test
