#include "widgets/pointer_router.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <utility>

#include "widgets/pixel.h"

namespace {

bool is_mouse_event(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

bool is_press(const QMouseEvent& event) {
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
}

bool is_left_release(const QMouseEvent& event) {
    return event.type() == QEvent::MouseButtonRelease && event.button() == Qt::LeftButton;
}

// The left button is up, or went down again, yet its release never came here: it happened while
// the window was minimised, unmapped or on another desktop, or the window manager took the grab.
bool shows_left_release_missed(const QMouseEvent& event) {
    if (is_press(event) && event.button() == Qt::LeftButton) return true;
    return !(event.buttons() & Qt::LeftButton) && !is_left_release(event);
}

// Hidden, minimised or no longer active, the window may not hear of the left release.
bool leaves_release_unseen(const QWidget& window, const QEvent& event) {
    return event.type() == QEvent::Hide || event.type() == QEvent::WindowDeactivate ||
           (event.type() == QEvent::WindowStateChange && window.isMinimized());
}

}  // namespace

PointerRouter::PointerRouter(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

PointerRouter::~PointerRouter() {
    qApp->removeEventFilter(this);
}

bool PointerRouter::eventFilter(QObject* receiver, QEvent* event) {
    if (receiver == window_ && leaves_release_unseen(*window_, *event)) capture_ = nullptr;
    // Only events from the window system: our own deliveries and Qt's propagation to parents
    // come through here again as non-spontaneous events and pass untouched.
    if (!is_mouse_event(event->type()) || !event->spontaneous()) return false;
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    if (receiver == static_cast<QObject*>(window_->windowHandle())) {
        window_event_ = {mouse.type(), mouse.timestamp(), mouse.position()};
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != window_) return false;

    QPointF at = position_in_window(*widget, mouse);
    if (shows_left_release_missed(mouse)) capture_ = nullptr;
    QWidget* to = target(at);
    track_capture(mouse, to);
    // Where Qt's own event is for the right control and its position exact, it goes on as is.
    if (to == widget && widget->mapTo(window_, mouse.position()) == at) return false;
    if (to) deliver(to, mouse, at);
    return true;
}

// Qt rounds the position it hands a widget to whole logical pixels, and a move that leaves a
// hovered widget reaches the next one with its window position overwritten by the hover-leave
// sent first (they share one event point). The event the window system gave the window,
// before Qt split it up, still has it exact.
//
// This rests on one invariant: Qt passes each window event through this filter before the
// widget event it makes from it, and each window event replaces the record. A widget event of
// the record's type and time stamp is therefore the one made from it. The record is consumed
// once matched, so no later event that shares its type and time stamp can take its position.
QPointF PointerRouter::position_in_window(const QWidget& receiver, const QMouseEvent& event) {
    if (event.type() == window_event_.type && event.timestamp() == window_event_.timestamp) {
        return std::exchange(window_event_, {}).position;
    }
    return receiver.mapTo(window_, event.position());
}

QWidget* PointerRouter::target(QPointF at) const {
    if (capture_) return capture_;
    QPoint pixel = pixel_containing(at);
    if (!window_->rect().contains(pixel)) return nullptr;
    QWidget* child = window_->childAt(pixel);
    return child ? child : window_;
}

// A left press on a control captures the pointer for it; the left release, which still goes to
// the captor, frees it.
void PointerRouter::track_capture(const QMouseEvent& event, QWidget* to) {
    if (event.button() != Qt::LeftButton) return;
    if (is_press(event) && to && to != window_) capture_ = to;
    if (is_left_release(event)) capture_ = nullptr;
}

void PointerRouter::deliver(QWidget* to, const QMouseEvent& event, QPointF at) const {
    // A click gives focus as it would had Qt delivered the press there itself.
    if (is_press(event) && (to->focusPolicy() & Qt::ClickFocus)) {
        to->setFocus(Qt::MouseFocusReason);
    }
    QMouseEvent exact(event.type(), to->mapFrom(window_, at), at, event.globalPosition(),
                      event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
    exact.setTimestamp(event.timestamp());
    QCoreApplication::sendEvent(to, &exact);
}
