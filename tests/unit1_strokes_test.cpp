// Freehand strokes on the main window: what reaches the drawing area when, under Qt's own
// pointer grab, the program behaves as if only the left button captured the pointer.
#include <gtest/gtest.h>

#include <QApplication>

#include "form_fixture.h"

namespace form_test {
namespace {

constexpr Qt::MouseButton L = Qt::LeftButton;
constexpr Qt::MouseButton R = Qt::RightButton;
constexpr Qt::MouseButton M = Qt::MiddleButton;

// Places outside the area, in surface coordinates (the area sits at (8, 16) in the window).
const QPoint background{226, 184};     // the form between the area and the buttons
const QPoint left_of_window{-20, 50};  // reached only while Qt holds the pointer
const QPoint right_of_window{400, 100};
const QPoint on_pyramida{269, 84};  // the centre of "pyramida"

enum class Act { Press, QuickPress, Move, Release };

struct Step {
    Act act;
    Qt::MouseButton button;
    QPoint at;
};

Step press(Qt::MouseButton button, QPoint at) {
    return {Act::Press, button, at};
}
// A press so soon after a click that Qt reports it as a double click.
Step quick_press(Qt::MouseButton button, QPoint at) {
    return {Act::QuickPress, button, at};
}
Step move(QPoint at) {
    return {Act::Move, Qt::NoButton, at};
}
Step release(Qt::MouseButton button, QPoint at) {
    return {Act::Release, button, at};
}

using Steps = std::vector<Step>;

Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A right-button stroke released on the background, which the area never hears of.
const Steps right_released_outside = {press(R, {40, 40}), move({80, 40}), move(background),
                                      release(R, background)};
const std::string right_released_outside_drawn = "moveto 40 40\nlineto 80 40\n";

struct StrokeRow {
    const char* name;
    Steps steps;
    std::string drawn;  // script lines on a white surface with a black pen
    bool open;          // kreslim afterwards
};

void PrintTo(const StrokeRow& row, std::ostream* out) {
    *out << row.name;
}

const std::string drag_drawn = "moveto 10 10\nlineto 60 30\nlineto 60 90\n";
Steps drag(Qt::MouseButton b) {
    return {press(b, {10, 10}), move({60, 30}), move({60, 90}), release(b, {60, 90})};
}

const StrokeRow stroke_rows[] = {
    {"BareMovesDrawNothing", {move({10, 10}), move({100, 100}), move({30, 200})}, "", false},
    {"ClickDrawsNothing", {press(L, {50, 50}), release(L, {50, 50})}, "", false},
    {"DragStartedRightAfterAClickIsCapturedToo",
     {press(L, {30, 30}), release(L, {30, 30}), quick_press(L, {30, 30}), move(left_of_window),
      move({80, 30}), release(L, {80, 30})},
     "moveto 30 30\nlineto -20 50\nlineto 80 30\n",
     false},
    {"LeftDrag", drag(L), drag_drawn, false},
    {"RightDrag", drag(R), drag_drawn, false},
    {"MiddleDrag", drag(M), drag_drawn, false},
    {"LeftDragOutOfTheWindowAndBackIsOneClippedLine",
     {press(L, {40, 40}), move(left_of_window), move(background), move({100, 120}),
      release(L, {100, 120})},
     "moveto 40 40\nlineto -20 50\nlineto 226 184\nlineto 100 120\n",
     false},
    {"LeftReleaseOutsideEndsTheStroke",
     {press(L, {40, 40}), move(right_of_window), release(L, right_of_window), move({100, 100})},
     "moveto 40 40\nlineto 400 100\n",
     false},
    {"RightDragOutAndBackJoinsAtTheReentryPoint",
     {press(R, {40, 40}), move({80, 40}), move(left_of_window), move(background), move({100, 150}),
      release(R, {100, 150})},
     "moveto 40 40\nlineto 80 40\nlineto 100 150\n",
     false},
    {"MiddleDragOutAndBackJoinsAtTheReentryPoint",
     {press(M, {40, 40}), move({80, 40}), move(background), move({100, 150}),
      release(M, {100, 150})},
     "moveto 40 40\nlineto 80 40\nlineto 100 150\n",
     false},
    {"RightReleaseOutsideLeavesTheStrokeToTheBarePointer",
     right_released_outside + Steps{move({100, 100}), move(background), move({120, 60})},
     right_released_outside_drawn + "lineto 100 100\nlineto 120 60\n", true},
    // Leaving a hovered button, Qt rewrites the window position of the move that follows.
    {"RightReleaseOverAButtonLeavesTheStrokeToTheBarePointer",
     {press(R, {40, 40}), move({80, 40}), move(on_pyramida), release(R, on_pyramida),
      move(on_pyramida + QPoint(3, 2)), move({100, 150}), move({60, 200})},
     "moveto 40 40\nlineto 80 40\nlineto 100 150\nlineto 60 200\n",
     true},
    {"ClickOnTheAreaEndsAnOpenStroke",
     right_released_outside +
         Steps{move({150, 60}), press(L, {150, 60}), release(L, {150, 60}), move({30, 200})},
     right_released_outside_drawn + "lineto 150 60\n", false},
    {"RightReleaseEndsALeftStroke",
     {press(L, {20, 20}), move({60, 20}), press(R, {60, 20}), release(R, {60, 20}), move({60, 80}),
      release(L, {60, 80})},
     "moveto 20 20\nlineto 60 20\n",
     false},
    {"LeftReleaseEndsARightStroke",
     {press(R, {20, 20}), move({60, 20}), press(L, {60, 20}), release(L, {60, 20}), move({60, 80}),
      release(R, {60, 80})},
     "moveto 20 20\nlineto 60 20\n",
     false},
    {"PressOfAnotherButtonWhileCapturedStartsThere",
     {press(L, {40, 40}), move(left_of_window), press(R, left_of_window), move({100, 100}),
      release(R, {100, 100}), release(L, {100, 100})},
     "moveto 40 40\nlineto -20 50\nlineto 100 100\n",
     false},
    {"ReleaseOverTheAreaAfterAPressOnTheBackgroundReachesIt",
     right_released_outside +
         Steps{press(L, background), move({100, 100}), release(L, {100, 100}), move({150, 150})},
     right_released_outside_drawn + "lineto 100 100\n", false},
    {"PressOnAButtonKeepsThePointerFromTheArea",
     right_released_outside +
         Steps{press(L, on_pyramida), move({100, 100}), release(L, {100, 100}), move({120, 120})},
     right_released_outside_drawn + "lineto 120 120\n", true},
    {"LeftPressOnAButtonDuringARightDragClicksIt",
     {press(R, {40, 40}), move({80, 40}), move(on_pyramida), press(L, on_pyramida),
      release(L, on_pyramida), move({100, 150}), release(R, {100, 150})},
     "moveto 40 40\nlineto 80 40\n" + pyramid_ops() + "lineto 100 150\n",
     false},
};

class Strokes : public FormTest, public testing::WithParamInterface<StrokeRow> {};

// Through the window, as the platform delivers it, so that Qt's own grab takes part.
void perform(const Step& step) {
    QWindow* window = Form1->windowHandle();
    QPoint at = Form1->Image1->geometry().topLeft() + step.at;
    switch (step.act) {
        case Act::Press:
            QTest::mousePress(window, step.button, {}, at);
            break;
        case Act::QuickPress:
            // QTest spaces presses a double-click interval apart; this one comes at once.
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
            QTest::mousePress(window, step.button, {}, at);
            break;
        case Act::Move:
            QTest::mouseMove(window, at);
            break;
        case Act::Release:
            QTest::mouseRelease(window, step.button, {}, at);
            break;
    }
}

TEST_P(Strokes, DrawWhatReachesTheArea) {
    for (const Step& step : GetParam().steps) perform(step);
    EXPECT_EQ(difference(surface(), drawn(GetParam().drawn)), "");
    EXPECT_EQ(kreslim, GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(Pointer, Strokes, testing::ValuesIn(stroke_rows),
                         [](const testing::TestParamInfo<StrokeRow>& row) {
                             return std::string(row.param.name);
                         });

using StrokeColours = FormTest;

// The random rectangle's pen draws the stroke; the chessboard, pressed from the keyboard
// halfway, turns the rest of it black.
TEST_F(StrokeColours, FollowThePenOfTheLastCommand) {
    fix_tick(77);
    click(Form1->Button3);
    for (int i = 0; i < 4; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Form1->Button7);
    QTest::mousePress(window(), L, {}, on_area({10, 200}));
    QTest::mouseMove(window(), on_area({60, 200}));
    key(Qt::Key_Space);
    QTest::mouseMove(window(), on_area({60, 150}));
    QTest::mouseRelease(window(), L, {}, on_area({60, 150}));

    std::mt19937 generator(77);
    TGraphicsColor brush = 0, pen = 0;
    std::string ops = random_rectangle_ops(generator, &brush, &pen);
    ops += "moveto 10 200\nlineto 60 200\n" + reference_ops("fig_chessboard") + "lineto 60 150\n";
    EXPECT_EQ(difference(surface(), drawn(ops)), "");
}

// The text moves the current position to its end, where an open stroke goes on.
TEST_F(StrokeColours, AnOpenStrokeGoesOnFromTheEndOfTheText) {
    fix_tick(5);
    for (const Step& step : right_released_outside) perform(step);
    ASSERT_EQ(QApplication::focusWidget(), Form1->Button1);
    key(Qt::Key_Space);
    QTest::mouseMove(window(), on_area({100, 200}));

    TCanvas expected(220, 220);
    run_ops(expected, right_released_outside_drawn);
    draw_expected_text(expected, 5);
    expected.LineTo(100, 200);
    EXPECT_EQ(difference(surface(), image_of(expected)), "");
}

// The left button went down on the area or on "Zmaz" and came up where the window did not hear
// of it. The next click on a push button runs it, and a stroke begun on the area stays open.
enum class Lost { ByTheNextPressAlone, WhileHidden, WhileMinimised, WhileInactive };

void lose_the_release(Lost how) {
    switch (how) {
        case Lost::ByTheNextPressAlone:
            break;
        case Lost::WhileHidden:
            Form1->hide();
            Form1->show();
            break;
        case Lost::WhileMinimised:
            Form1->showMinimized();
            Form1->showNormal();
            break;
        case Lost::WhileInactive: {
            QWidget other;
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            break;
        }
    }
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    // QTest still reports the left button held here, so only the window's change can have ended
    // the capture: captured, the area would draw this move's line past the board.
    if (how != Lost::ByTheNextPressAlone) perform(move(background));
}

class MissedRelease : public FormTest,
                      public testing::WithParamInterface<std::tuple<bool, Lost>> {};

TEST_P(MissedRelease, LeavesTheNextClickToTheButton) {
    auto [on_area_first, how] = GetParam();
    QPoint pressed = on_area_first ? on_area({40, 40}) : Form1->Button2->geometry().center();
    QTest::mousePress(window(), L, {}, pressed);
    lose_the_release(how);
    click(Form1->Button7);
    EXPECT_EQ(difference(surface(), reference("fig_chessboard")), "");
    EXPECT_EQ(kreslim, on_area_first);
}

std::string missed_release_name(const testing::TestParamInfo<std::tuple<bool, Lost>>& row) {
    const char* hows[] = {"ByTheNextPressAlone", "WhileHidden", "WhileMinimised", "WhileInactive"};
    return std::string(std::get<0>(row.param) ? "PressedOnTheArea" : "PressedOnZmaz") +
           hows[int(std::get<1>(row.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, MissedRelease,
    testing::Combine(testing::Bool(), testing::Values(Lost::ByTheNextPressAlone, Lost::WhileHidden,
                                                      Lost::WhileMinimised, Lost::WhileInactive)),
    missed_release_name);

}  // namespace
}  // namespace form_test
