// What a screen reader finds in the window: named buttons it can press, and a drawing area with a
// name and a description.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <set>

#include "form_fixture.h"

namespace {

using Accessibility = form_test::FormTest;

// Space to tilde passes, so control characters such as a line break fail along with accented
// letters (U+0161 is above 0x7e). An empty string passes too, so callers check for emptiness on
// their own.
bool is_plain_ascii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    }
    return true;
}

// The captions are spelled out here rather than read from the buttons, so a caption changed on the
// form fails the test as well.
TEST_F(Accessibility, ButtonsAreNamedByTheirCaptionsAndCanBePressed) {
    const std::pair<TButton*, QString> buttons[] = {
        {Form1->Button1, "Pis"},        {Form1->Button2, "Zmaz"},      {Form1->Button3, "Nakresli"},
        {Form1->Button4, "pyramida"},   {Form1->Button5, "Snehuliak"}, {Form1->Button6, "Terc"},
        {Form1->Button7, "Sachovnica"},
    };
    for (const auto& [button, caption] : buttons) {
        SCOPED_TRACE(caption.toStdString());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        // ASSERT rather than EXPECT because the next lines dereference the pointer; a failure ends
        // the whole test, not just this button's turn.
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_EQ(accessible->text(QAccessible::Name), caption);
        EXPECT_TRUE(accessible->state().focusable);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}

// Button2 is clicked first to bring the surface to a state where (30, 30) is known not to be
// black; black found there at the end must then come from Button7.
TEST_F(Accessibility, PressActionRunsTheButtonsCommand) {
    Form1->Button2->click();
    // The checks after the press read through this same reference, so they depend on Pixels()
    // handing out the live raster; a copy would still show the surface as it was before.
    const raster::Raster& surface = Form1->Image1->Canvas().Pixels();
    const raster::Pixel black = raster::pixel_from_bgr(clBlack);
    ASSERT_NE(surface.at(30, 30), black);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Form1->Button7);
    ASSERT_NE(accessible, nullptr);
    // Qt animates the press, so the click comes from the event loop a moment later.
    QSignalSpy clicked(Form1->Button7, &QPushButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The count is looked at first because wait() sees only signals emitted after it starts: a
    // click already raised inside doAction would otherwise leave it waiting until its time runs
    // out.
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait()) << "the press action did not click";

    // The chessboard's top-left cell, (20, 20) to (40, 40), is black; the one beside it white.
    EXPECT_EQ(surface.at(30, 30), black);
    // Cells are 20 pixels wide, so x = 50 is the middle of the second one, 40 to 60. This tells a
    // chessboard from a surface filled with black.
    EXPECT_NE(surface.at(50, 30), black);
}

TEST_F(Accessibility, DrawingAreaHasANameAndADescription) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Form1->Image1);
    ASSERT_NE(accessible, nullptr);
    QString name = accessible->text(QAccessible::Name);
    QString description = accessible->text(QAccessible::Description);
    // Needed besides the ASCII checks below, which an empty text would pass.
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(description.isEmpty());
    EXPECT_NE(name, description);
    // The program's own words are Slovak written without diacritics.
    EXPECT_TRUE(is_plain_ascii(name)) << name.toStdString();
    EXPECT_TRUE(is_plain_ascii(description)) << description.toStdString();
    EXPECT_FALSE(accessible->state().focusable) << "the drawing area never takes the focus";
    // Only the size is compared, since rect() is in screen coordinates and its position moves with
    // the window.
    EXPECT_EQ(accessible->rect().size(), QSize(220, 220));
}

TEST_F(Accessibility, WindowListsEveryControl) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), "Form1");

    // Collected as a set, so neither the order of the children nor further children of the window
    // matter.
    std::set<const QObject*> children;
    for (int i = 0; i < window->childCount(); ++i) children.insert(window->child(i)->object());
    const QWidget* controls[] = {Form1->Image1,  Form1->Button1, Form1->Button2, Form1->Button3,
                                 Form1->Button4, Form1->Button5, Form1->Button6, Form1->Button7};
    for (const QWidget* control : controls) {
        EXPECT_TRUE(children.count(control)) << control->objectName().toStdString();
    }
}

}  // namespace
