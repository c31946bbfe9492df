// Random input for the main window from one seeded generator, shared by the soak test and the
// soak program that measures memory.
#pragma once

#include <QEvent>
#include <QPointF>
#include <QSize>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "unit1.h"

// Sends the form clicks and keys on its buttons, presses, moves and releases of every mouse
// button inside, at the edges of and far outside the drawing area, calls of the mouse handlers
// with the extremes of int, and resizes of the window down to 1 x 1 and up again. Mouse events go
// in as the window system's, with exact positions, so Qt's grab and the pointer routing take part.
// Every handler of the form runs inside a guard that records what it throws.
class SoakDriver {
public:
    SoakDriver(TForm1& form, uint32_t seed);
    ~SoakDriver();
    SoakDriver(const SoakDriver&) = delete;
    SoakDriver& operator=(const SoakDriver&) = delete;

    // Sends count events, letting Qt process what each one causes before the next.
    void run(int64_t count);

    // Releases every held mouse button and key, and gives the window its first size back.
    void settle();

    int64_t sent() const { return sent_; }
    // What the handlers threw, one line each.
    const std::vector<std::string>& thrown() const { return thrown_; }
    // How often each handler ran, by its name in the form ("Button4Click", "Image1MouseMove").
    const std::map<std::string, int64_t>& calls() const { return calls_; }

private:
    void guard_handlers();
    template <class... Args>
    std::function<void(Args...)> guarded(const std::string& name,
                                         std::function<void(Args...)> handler);

    void send_one();
    void move();
    void press(Qt::MouseButton button, QPointF at);
    void release(Qt::MouseButton button, QPointF at);
    void press_any();
    void release_any();
    void click_a_button();
    void key();
    void toggle_space();
    void call_mouse_handler();
    void resize();

    void mouse(QEvent::Type type, Qt::MouseButton button, QPointF at);
    QPointF anywhere();
    double image_coordinate(int extent);
    QPointF on_a_button();
    Qt::MouseButton some_button();
    Qt::KeyboardModifiers modifiers();
    int32_t extreme();
    int between(int low, int high);

    TForm1& form_;
    std::mt19937 generator_;
    QSize first_size_;
    uint32_t tick_ = 0;
    std::function<void()> restore_;
    Qt::MouseButtons held_;
    bool space_held_ = false;
    QPointF pointer_;
    int64_t sent_ = 0;
    std::vector<std::string> thrown_;
    std::map<std::string, int64_t> calls_;
};
