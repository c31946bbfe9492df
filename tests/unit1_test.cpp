// The main window: its layout, the keyboard, and the seven commands' pixels and colours.
#include <gtest/gtest.h>

#include <QApplication>

#include "form_fixture.h"

namespace form_test {
namespace {

using Form = FormTest;

// gtest appends the returned string to the test's name, so the names within one table must be
// unique and made of letters, digits and underscores only; a space in a row's name would make the
// suite's registration fail.
template <class Row>
std::string row_name(const testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

// The PrintTo overloads below forward here. Each is an ordinary function beside its row type,
// where gtest finds it by argument-dependent lookup; without one a failure message would dump the
// row's bytes.
template <class Row>
void print_row(const Row& row, std::ostream* out) {
    *out << row.name;
}

struct ControlRow {
    const char* name;
    QRect geometry;
    const char* caption;  // null for the image
};

// The layout of the main window, in creation order.
const ControlRow layout[] = {
    {"Button1", {240, 16, 75, 25}, "Pis"},      {"Image1", {8, 16, 220, 220}, nullptr},
    {"Button2", {240, 40, 75, 25}, "Zmaz"},     {"Button3", {240, 64, 75, 25}, "Nakresli"},
    {"Button4", {240, 88, 75, 25}, "pyramida"}, {"Button5", {240, 112, 75, 25}, "Snehuliak"},
    {"Button6", {240, 136, 75, 25}, "Terc"},    {"Button7", {240, 160, 75, 25}, "Sachovnica"},
};

// Compares the window's children with the table, position by position, so both a missing control
// and a changed creation order fail. A failed ASSERT here returns only from this helper; the
// calling test goes on with its next line.
void expect_layout() {
    QList<QWidget*> children = Form1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The count is asserted, not just expected, because the loop indexes children by the table's
    // length and would run past the end of a shorter list.
    ASSERT_EQ(children.size(), qsizetype(std::size(layout)));
    for (size_t i = 0; i < std::size(layout); ++i) {
        const ControlRow& row = layout[i];
        QWidget* control = children[qsizetype(i)];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(control->objectName().toStdString(), row.name) << "created out of order";
        EXPECT_EQ(control->geometry(), row.geometry);
        auto* button = qobject_cast<QPushButton*>(control);
        if (row.caption) {
            // Stops before button->text() can dereference the null that qobject_cast gives for
            // anything but a push button.
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text().toStdString(), row.caption);
        } else {
            EXPECT_EQ(button, nullptr);
        }
    }
}

TEST_F(Form, HasTheLayoutTable) {
    EXPECT_EQ(Form1->windowTitle(), "Form1");
    EXPECT_EQ(Form1->size(), QSize(341, 247));
    EXPECT_EQ(Form1->Image1->Canvas().Width(), 220);
    EXPECT_EQ(Form1->Image1->Canvas().Height(), 220);
    expect_layout();
}

TEST_F(Form, ResizingMovesAndResizesNothing) {
    // One size larger than the design, one so small that every button (x from 240) lies outside
    // it, then the designed size again.
    for (QSize size : {QSize(600, 500), QSize(100, 60), QSize(341, 247)}) {
        SCOPED_TRACE(size.width());
        Form1->resize(size);
        // The window system may apply a resize later than the call, so the layout is checked only
        // once the form reports the new size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form1->size() == size; }));
        expect_layout();
        EXPECT_EQ(Form1->Image1->Canvas().Width(), 220);
        EXPECT_EQ(Form1->Image1->Canvas().Height(), 220);
    }
}

TEST_F(Form, StartsWhiteWithTheDefaultDrawingState) {
    // difference() gives a string that is empty when the images agree, so a mismatch shows its
    // description in the failure message.
    EXPECT_EQ(difference(surface(), drawn("")), "");
    const TCanvas& canvas = Form1->Image1->Canvas();
    EXPECT_EQ(canvas.Pen.Color, clBlack);
    EXPECT_EQ(canvas.Brush.Color, clWhite);
    EXPECT_FALSE(kreslim);
}

TEST_F(Form, Button1HasTheFocusAndTabVisitsTheButtonsInOrder) {
    TButton* order[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4,
                        Form1->Button5, Form1->Button6, Form1->Button7};
    EXPECT_EQ(QApplication::focusWidget(), Form1->Button1);
    for (int step = 1; step <= 7; ++step) {
        key(Qt::Key_Tab);
        // The index wraps: step 1 expects order[1], Button2, and step 7 expects order[0], Button1
        // again.
        EXPECT_EQ(QApplication::focusWidget(), order[step % 7]) << "after " << step << " Tabs";
    }
    // Focus is back on Button1 here, so one step backwards also has to wrap, to the last button.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Form1->Button7);
}

TEST_F(Form, ClickingTheAreaTakesNoFocus) {
    EXPECT_EQ(Form1->Image1->focusPolicy(), Qt::NoFocus);
    // Focus is first moved off Button1, its starting place, so that a click on the area which
    // reset the focus would be noticed too.
    click(Form1->Button3);
    EXPECT_EQ(QApplication::focusWidget(), Form1->Button3);
    QTest::mouseClick(window(), Qt::LeftButton, {}, on_area({50, 50}));
    EXPECT_EQ(QApplication::focusWidget(), Form1->Button3);
}

struct KeyRow {
    const char* name;
    Qt::Key key;
    // Qt marks keys of the numeric pad with KeypadModifier, which is why the Enter row sets it and
    // the Return row does not.
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const KeyRow& row, std::ostream* out) {
    print_row(row, out);
}

class FormKeys : public FormTest, public testing::WithParamInterface<KeyRow> {};

// Three Tabs reach "pyramida"; the key presses it as a click would.
TEST_P(FormKeys, PressTheFocusedButton) {
    // From Button1 the focus goes to Button2, Button3 and then Button4.
    for (int i = 0; i < 3; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Form1->Button4);
    key(GetParam().key, GetParam().modifiers);
    EXPECT_EQ(difference(surface(), reference("fig_pyramid")), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, FormKeys,
                         testing::Values(KeyRow{"Space", Qt::Key_Space, {}},
                                         KeyRow{"Return", Qt::Key_Return, {}},
                                         KeyRow{"Enter", Qt::Key_Enter, Qt::KeypadModifier}),
                         row_name<KeyRow>);

using FormButton = TButton* TForm1::*;

struct FigureRow {
    const char* name;
    // Pointers to members name the buttons without needing a form, so the rows can be built before
    // any test runs; the test resolves them against Form1. They are clicked in the order given.
    std::vector<FormButton> clicks;
    const char* reference;  // a raster of tests/data/reference, or null for all white
};

void PrintTo(const FigureRow& row, std::ostream* out) {
    print_row(row, out);
}

class FormFigures : public FormTest, public testing::WithParamInterface<FigureRow> {};

TEST_P(FormFigures, MatchTheReference) {
    // The clicks share one surface and one drawing state, so a later figure is drawn over the
    // earlier one with the pen and brush that one left.
    for (FormButton button : GetParam().clicks) click(Form1->*button);
    QImage expected = GetParam().reference ? reference(GetParam().reference) : drawn("");
    EXPECT_EQ(difference(surface(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FormFigures,
    testing::Values(FigureRow{"Pyramid", {&TForm1::Button4}, "fig_pyramid"},
                    FigureRow{"Snowman", {&TForm1::Button5}, "fig_snowman"},
                    FigureRow{"Chessboard", {&TForm1::Button7}, "fig_chessboard"},
                    FigureRow{"PyramidInTheChessboardsBlack",
                              {&TForm1::Button7, &TForm1::Button4},
                              "fig_chessboard_then_pyramid"},
                    FigureRow{
                        "EraseAfterChessboard", {&TForm1::Button7, &TForm1::Button2}, nullptr}),
    row_name<FigureRow>);

TEST_F(Form, ChessboardLeavesPenAndBrushBlackAndEraseLeavesThePen) {
    click(Form1->Button7);
    EXPECT_EQ(Form1->Image1->Canvas().Pen.Color, clBlack);
    EXPECT_EQ(Form1->Image1->Canvas().Brush.Color, clBlack);
    // A colour other than the black already there, so that an erase which reset the pen to black
    // would be caught.
    Form1->Image1->Canvas().Pen.Color = 0x123456;
    click(Form1->Button2);
    EXPECT_EQ(Form1->Image1->Canvas().Pen.Color, 0x123456u);
    EXPECT_EQ(Form1->Image1->Canvas().Brush.Color, clWhite);
}

// Erase fills the window's client rectangle, so a small window erases only part of the surface.
TEST_F(Form, EraseCoversTheClientRectangle) {
    click(Form1->Button7);
    Form1->resize(100, 80);
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->size() == QSize(100, 80); }));
    // Button2 starts at x 240, outside a window 100 wide; its own click() needs no pointer
    // position.
    Form1->Button2->click();
    TCanvas expected(220, 220);
    // The surface keeps its 220 x 220 pixels, so the chessboard must survive right of and below
    // the 100 x 80 rectangle filled next.
    run_ops(expected, reference_ops("fig_chessboard"));
    expected.Brush.Color = clWhite;
    expected.FillRect(0, 0, 100, 80);
    EXPECT_EQ(difference(surface(), image_of(expected)), "");
}

// Builds one line of a drawing script: op("brush", {5}) gives "brush 5" and a newline, so results
// can simply be joined.
std::string op(const char* name, std::initializer_list<int> args) {
    std::string line = name;
    for (int arg : args) line.append(" ").append(std::to_string(arg));
    return line + "\n";
}

// The 16 rings' script around (cx, cy), colours drawn from the generator, largest ring first.
std::string target_ops(std::mt19937& generator, TGraphicsColor* last_brush, int cx = 110,
                       int cy = 110) {
    std::string ops;
    // Each smaller ellipse covers the middle of the one before, which leaves rings. With the
    // default centre the first box runs from -50 to 270, past the surface's edges, and the last
    // from 100 to 120. Each ring takes one colour, and last_brush ends as the innermost ring's.
    for (int i = 16; i >= 1; --i) {
        *last_brush = next_colour(generator);
        ops += op("brush", {int(*last_brush)});
        ops += op("ellipse", {cx - 10 * i, cy - 10 * i, cx + 10 * i, cy + 10 * i});
    }
    return ops;
}

TEST_F(Form, TargetFirstDrawsTheColoursOfSeedZero) {
    click(Form1->Button6);
    // No tick is fixed and no rectangle drawn beforehand, so the expected colours start at the
    // beginning of seed 0's sequence.
    std::mt19937 generator(0);
    TGraphicsColor last = 0;
    std::string ops = target_ops(generator, &last);
    EXPECT_EQ(difference(surface(), drawn(ops)), "");
    EXPECT_EQ(Form1->Image1->Canvas().Brush.Color, last);
    EXPECT_EQ(Form1->Image1->Canvas().Pen.Color, clBlack);
}

// The figures take their middle from the control's size at the moment they are drawn.
TEST_F(Form, CommandsReadTheControlsSizeEachTime) {
    Form1->Image1->resize(100, 60);
    click(Form1->Button4);
    click(Form1->Button6);
    std::string ops;
    // Only the middle, 50, comes from the control's width; the rows start at the top whatever its
    // height. The first is (30, 0, 70, 20), the fifth (-50, 80, 150, 100), which reaches below the
    // control's 60 rows.
    for (int i = 1; i <= 5; ++i)
        ops += op("rectangle", {50 - 20 * i, 20 * (i - 1), 50 + 20 * i, 20 * i});
    // Seed 0 from its start, although the pyramid was drawn first: the pyramid must use up no
    // random numbers.
    std::mt19937 generator(0);
    TGraphicsColor last = 0;
    ops += target_ops(generator, &last, 50, 30);
    EXPECT_EQ(difference(surface(), drawn(ops)), "");
}

TEST_F(Form, RandomRectangleSeedsFromTheTickAndKeepsItsColours) {
    // The smallest tick, an ordinary one and the largest 32-bit value, which must reach the
    // generator unchanged as its seed.
    for (uint32_t tick : {0u, 4711u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(tick);
        // Clears the previous round's rectangle, which would otherwise still show beside the new
        // one.
        click(Form1->Button2);
        // Has to come before the click, since the command takes its seed from the tick when it
        // runs.
        fix_tick(tick);
        click(Form1->Button3);
        std::mt19937 generator(tick);
        TGraphicsColor brush = 0, pen = 0;
        std::string ops = random_rectangle_ops(generator, &brush, &pen);
        EXPECT_EQ(difference(surface(), drawn(ops)), "");
        EXPECT_EQ(Form1->Image1->Canvas().Brush.Color, brush);
        EXPECT_EQ(Form1->Image1->Canvas().Pen.Color, pen);
    }
}

// The target does not reseed: its rings continue the sequence the rectangle started.
TEST_F(Form, TargetAfterRandomRectangleContinuesItsSequence) {
    fix_tick(123456);
    click(Form1->Button3);
    click(Form1->Button6);
    std::mt19937 generator(123456);
    TGraphicsColor brush = 0, pen = 0, last = 0;
    std::string ops = random_rectangle_ops(generator, &brush, &pen);
    // The same generator goes through both helpers in the order of the clicks; a fresh one, or the
    // reverse order, would give the rings other colours.
    ops += target_ops(generator, &last);
    EXPECT_EQ(difference(surface(), drawn(ops)), "");
    EXPECT_EQ(Form1->Image1->Canvas().Pen.Color, pen);
}

TEST_F(Form, TextOnWhite) {
    fix_tick(99);
    click(Form1->Button1);
    TCanvas expected(220, 220);
    draw_expected_text(expected, 99);
    EXPECT_EQ(difference(surface(), image_of(expected)), "");
    // The position where the text leaves the pen is part of the result, though no pixel shows it.
    EXPECT_EQ(Form1->Image1->Canvas().PenPos, expected.PenPos);
    EXPECT_EQ(Form1->Image1->Canvas().Font.Color, clGreen);
}

TEST_F(Form, TextAfterChessboardIsOnBlack) {
    click(Form1->Button7);
    fix_tick(2024);
    click(Form1->Button1);
    TCanvas expected(220, 220);
    // Replayed on the same canvas as the text, so that the black brush the chessboard leaves is
    // still set when the expected text is drawn.
    run_ops(expected, reference_ops("fig_chessboard"));
    draw_expected_text(expected, 2024);
    EXPECT_EQ(difference(surface(), image_of(expected)), "");
}

}  // namespace
}  // namespace form_test
