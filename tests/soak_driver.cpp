/*
 * Feeds a form a weighted stream of random input and records how its handlers fare. The
 * constructor wraps the form's handlers in counting guards, run() draws one action at a time, and
 * most mouse actions end in mouse(), which injects the event and lets Qt process it. held_,
 * space_held_ and pointer_ mirror the simulated devices, so they must change together with what is
 * sent. All choices draw on the one generator_, so adding or removing a draw changes everything
 * that follows for the same seed. The destructor puts the original handlers back.
 */
#include "soak_driver.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <climits>
#include <exception>
#include <utility>

#include "surface/random.h"

SoakDriver::SoakDriver(TForm1& form, uint32_t seed)
    : form_(form), generator_(seed), first_size_(form.size()), pointer_(form.rect().center()) {
    // "Pis" and "Nakresli" seed the random source from the clock; a counter keeps a run repeatable.
    SetTickSource([this] { return tick_ += 17; });
    guard_handlers();
}

// The guards and the tick source both capture this, so neither may outlive the driver.
SoakDriver::~SoakDriver() {
    restore_();
    SetTickSource(nullptr);
}

template <class... Args>
std::function<void(Args...)> SoakDriver::guarded(const std::string& name,
                                                 std::function<void(Args...)> handler) {
    // Looking the name up creates its entry at zero, so a handler that never runs is still listed
    // in calls(). The guard can keep the reference because later insertions do not move a
    // std::map's elements.
    int64_t& count = calls_[name];
    return [this, &count, name, handler](Args... args) {
        // Counted before the call, so that a handler that throws is counted too. The exception
        // must stop here, since Qt does not support exceptions passing through its event delivery.
        ++count;
        try {
            if (handler) handler(args...);
        } catch (const std::exception& e) {
            thrown_.push_back(name + ": " + e.what());
        } catch (...) {
            thrown_.push_back(name + ": something that is not a std::exception");
        }
    };
}

void SoakDriver::guard_handlers() {
    TButton* buttons[] = {form_.Button1, form_.Button2, form_.Button3, form_.Button4,
                          form_.Button5, form_.Button6, form_.Button7};
    std::vector<std::pair<TButton*, TNotifyEvent>> clicks;
    for (TButton* button : buttons) {
        clicks.emplace_back(button, button->OnClick);
        button->OnClick = guarded(button->objectName().toStdString() + "Click", button->OnClick);
    }
    TImage* image = form_.Image1;
    TMouseEvent down = image->OnMouseDown;
    TMouseMoveEvent move = image->OnMouseMove;
    TMouseEvent up = image->OnMouseUp;
    image->OnMouseDown = guarded("Image1MouseDown", down);
    image->OnMouseMove = guarded("Image1MouseMove", move);
    image->OnMouseUp = guarded("Image1MouseUp", up);

    // The form may be destroyed before the driver. The QPointer then turns null and restoring does
    // nothing.
    QPointer<TForm1> form(&form_);
    restore_ = [form, clicks, image, down, move, up] {
        if (!form) return;
        for (const auto& [button, handler] : clicks) button->OnClick = handler;
        image->OnMouseDown = down;
        image->OnMouseMove = move;
        image->OnMouseUp = up;
    };
}

// The form needs its native window by now, since events are sent to windowHandle(). sent_ runs on
// across calls and counts actions, not single Qt events: one button click is a press and a
// release.
void SoakDriver::run(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        send_one();
        ++sent_;
    }
}

void SoakDriver::send_one() {
    // Out of 1000 draws, on average 480 move, 120 press, 100 release, 80 click a button, 120 type
    // a key, 25 toggle space, 60 call a handler directly and 15 resize. Each bound is exclusive:
    // 599 presses, 600 releases.
    int pick = between(0, 999);
    if (pick < 480) {
        move();
    } else if (pick < 600) {
        press_any();
    } else if (pick < 700) {
        release_any();
    } else if (pick < 780) {
        click_a_button();
    } else if (pick < 900) {
        key();
    } else if (pick < 925) {
        toggle_space();
    } else if (pick < 985) {
        call_mouse_handler();
    } else {
        resize();
    }
}

// The releases go through mouse(), which draws random numbers, so where a run is settled affects
// the events that come after. They are not added to sent_.
void SoakDriver::settle() {
    QWindow* window = form_.windowHandle();
    if (space_held_) QTest::keyRelease(window, Qt::Key_Space);
    space_held_ = false;
    for (Qt::MouseButton button :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
        if (held_ & button) release(button, pointer_);
    }
    form_.resize(first_size_);
    QCoreApplication::processEvents();
    // Whatever is clicked next is no double click.
    QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
}

// Mostly short steps, as a hand moves a mouse; now and then a jump anywhere.
void SoakDriver::move() {
    QPointF to =
        between(0, 3) == 0 ? anywhere() : pointer_ + QPointF(between(-30, 30), between(-30, 30));
    mouse(QEvent::MouseMove, Qt::NoButton, to);
}

void SoakDriver::press(Qt::MouseButton button, QPointF at) {
    // Qt expects the button state as it is after the event, so a press includes its own button and
    // a release leaves it out. held_ therefore changes before mouse() reads it.
    held_ |= button;
    mouse(QEvent::MouseButtonPress, button, at);
}

void SoakDriver::release(Qt::MouseButton button, QPointF at) {
    held_ &= ~button;
    mouse(QEvent::MouseButtonRelease, button, at);
}

void SoakDriver::press_any() {
    Qt::MouseButton button = some_button();
    int where = between(0, 3);
    QPointF at = where == 0 ? anywhere() : where == 1 ? on_a_button() : pointer_;
    // A button already down cannot go down again, so the draw becomes its release.
    if (held_ & button) {
        release(button, at);
    } else {
        press(button, at);
    }
}

void SoakDriver::release_any() {
    std::vector<Qt::MouseButton> down;
    for (Qt::MouseButton button :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
        if (held_ & button) down.push_back(button);
    }
    // With nothing held, a move takes its place, so the step still sends something.
    if (down.empty()) return move();
    QPointF at = between(0, 2) == 0 ? anywhere() : pointer_;
    release(down[size_t(between(0, int(down.size()) - 1))], at);
}

void SoakDriver::click_a_button() {
    QPointF at = on_a_button();
    // A left button still held from an earlier press has to come up before it can be pressed for
    // this click.
    if (held_ & Qt::LeftButton) release(Qt::LeftButton, at);
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
}

void SoakDriver::key() {
    static const Qt::Key others[] = {Qt::Key_Escape,    Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                     Qt::Key_Down,      Qt::Key_Home, Qt::Key_End,   Qt::Key_A,
                                     Qt::Key_P,         Qt::Key_F1,   Qt::Key_F4,    Qt::Key_Delete,
                                     Qt::Key_Backspace, Qt::Key_Menu, Qt::Key_Alt,   Qt::Key_Shift};
    // Tab and Backtab take 35 of 100 draws, moving the focus between buttons, and Space, Return
    // and Enter another 35 to act on it. The table shares the remaining 30.
    int pick = between(0, 99);
    Qt::Key key = pick < 25   ? Qt::Key_Tab
                  : pick < 35 ? Qt::Key_Backtab
                  : pick < 55 ? Qt::Key_Space
                  : pick < 65 ? Qt::Key_Return
                  : pick < 70 ? Qt::Key_Enter
                              : others[between(0, int(std::size(others)) - 1)];
    QTest::keyClick(form_.windowHandle(), key, modifiers());
    QCoreApplication::processEvents();
}

// Space held down while the mouse goes on; its release clicks whatever button has the focus then.
void SoakDriver::toggle_space() {
    if (space_held_) {
        QTest::keyRelease(form_.windowHandle(), Qt::Key_Space);
    } else {
        QTest::keyPress(form_.windowHandle(), Qt::Key_Space);
    }
    space_held_ = !space_held_;
    QCoreApplication::processEvents();
}

// The handlers themselves at the ends of int, with no event and no pixel position in between.
void SoakDriver::call_mouse_handler() {
    int32_t x = extreme();
    int32_t y = extreme();
    auto button = TMouseButton(between(mbLeft, mbExtra2));
    int which = between(0, 2);
    try {
        // These calls bypass the guarded OnMouse handlers, so they do not appear in calls() and
        // need a try block of their own.
        if (which == 0) form_.Image1MouseDown(form_.Image1, button, 0, x, y);
        if (which == 1) form_.Image1MouseMove(form_.Image1, 0, x, y);
        if (which == 2) form_.Image1MouseUp(form_.Image1, button, 0, x, y);
    } catch (const std::exception& e) {
        thrown_.push_back("Image1 mouse handler called directly: " + std::string(e.what()));
    }
}

void SoakDriver::resize() {
    // The largest size is always the same, so that a warm-up meets the largest backing store.
    int pick = between(0, 9);
    QSize size = pick < 2   ? QSize(1, 1)
                 : pick < 4 ? QSize(between(1, 40), between(1, 40))
                 : pick < 6 ? first_size_
                 : pick < 9 ? QSize(between(100, 1000), between(60, 750))
                            : QSize(1280, 960);
    form_.resize(size);
    QCoreApplication::processEvents();
}

// As the window system reports it: window coordinates, with Qt's grab and the routing after.
void SoakDriver::mouse(QEvent::Type type, Qt::MouseButton button, QPointF at) {
    QWindow* window = form_.windowHandle();
    pointer_ = at;
    // Presses close together in time become double clicks.
    QTest::lastMouseTimestamp += between(0, 7) == 0 ? between(400, 3000) : between(1, 150);
    QPointF global = at + QPointF(window->geometry().topLeft());
    // Passing the position as QPointF keeps its fractions. The timestamp is simulated, so long
    // gaps between events cost no real time.
    qt_handleMouseEvent(window, at, global, held_, button, type, modifiers(),
                        QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

// A window position: anywhere in the window, or given in the drawing area's coordinates.
QPointF SoakDriver::anywhere() {
    if (between(0, 4) == 0) {
        return {between(0, form_.width() - 1) + between(0, 3) / 4.0,
                between(0, form_.height() - 1) + between(0, 3) / 4.0};
    }
    QPointF origin = form_.Image1->geometry().topLeft();
    // Image coordinates are shifted by the area's corner to become window coordinates.
    return origin + QPointF(image_coordinate(form_.Image1->width()),
                            image_coordinate(form_.Image1->height()));
}

// Inside, on and beside the edges, a little outside, at the ends of int and beyond them.
double SoakDriver::image_coordinate(int extent) {
    static const double edges[] = {-1, -0.5, -0.25, 0, 0.5, 1};
    static const double beyond[] = {2147483648.0, 2147483648.5, 2147483649.0 + 1000,
                                    1099511627776.0, 1e15};
    int pick = between(0, 9);
    if (pick < 4) return between(0, extent - 1) + between(0, 3) / 4.0;
    if (pick < 6) {
        double edge = edges[between(0, int(std::size(edges)) - 1)];
        // The same offsets serve both edges by mirroring. With an extent of 220, -1 becomes 219 +
        // 1 = 220, just outside, and 0.5 becomes 218.5, just inside.
        return between(0, 1) ? edge : extent - 1 - edge;
    }
    if (pick < 8) return between(-3000, 3000);
    if (pick < 9) return extreme();
    double far = beyond[between(0, int(std::size(beyond)) - 1)];
    return between(0, 1) ? far : -far;
}

QPointF SoakDriver::on_a_button() {
    TButton* buttons[] = {form_.Button1, form_.Button2, form_.Button3, form_.Button4,
                          form_.Button5, form_.Button6, form_.Button7};
    QRect rect = buttons[between(0, 6)]->geometry();
    // QRect's right() and bottom() are the last pixels inside, so the inclusive range stays on the
    // button, and adding 0.5 aims at a pixel's centre.
    return {between(rect.left(), rect.right()) + 0.5, between(rect.top(), rect.bottom()) + 0.5};
}

Qt::MouseButton SoakDriver::some_button() {
    // Repetition sets the weights: left 3 in 9, right and middle 2 each, back and forward 1 each.
    static const Qt::MouseButton buttons[] = {Qt::LeftButton,   Qt::LeftButton,  Qt::LeftButton,
                                              Qt::RightButton,  Qt::RightButton, Qt::MiddleButton,
                                              Qt::MiddleButton, Qt::BackButton,  Qt::ForwardButton};
    return buttons[between(0, int(std::size(buttons)) - 1)];
}

Qt::KeyboardModifiers SoakDriver::modifiers() {
    if (between(0, 9) != 0) return Qt::NoModifier;
    static const Qt::KeyboardModifier keys[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                                Qt::AltModifier};
    return keys[between(0, 2)];
}

int32_t SoakDriver::extreme() {
    // The values near half the range overflow when doubled: INT_MIN / 2 - 1 is -1073741825, and
    // twice that lies below INT_MIN.
    static const int32_t ends[] = {INT_MIN,         INT_MIN + 1,    INT_MAX - 1, INT_MAX,
                                   -(1 << 30),      1 << 30,        -1,          0,
                                   INT_MIN / 2 - 1, INT_MAX / 2 + 1};
    if (between(0, 3) == 0) return int32_t(generator_());
    return ends[between(0, int(std::size(ends)) - 1)];
}

// Both ends are included, and low must not exceed high. A window one pixel wide still works, as
// between(0, 0).
int SoakDriver::between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(generator_);
}
