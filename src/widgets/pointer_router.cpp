#include "widgets/pointer_router.h"

#include <QApplication>
#include <QMouseEvent>

#include "widgets/pixel.h"

namespace {

bool is_mouse_event(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

bool is_press(const QMouseEvent& event) {
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
}

}  // namespace

PointerRouter::PointerRouter(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

PointerRouter::~PointerRouter() {
    qApp->removeEventFilter(this);
}

bool PointerRouter::eventFilter(QObject* receiver, QEvent* event) {
    // Only events from the window system: our own deliveries and Qt's propagation to parents
    // come through here again as non-spontaneous events and pass untouched.
    if (!is_mouse_event(event->type()) || !event->spontaneous()) return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != window_) return false;
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    // With no button held Qt already gives a move to the widget under the pointer.
    if (mouse.type() == QEvent::MouseMove && mouse.buttons() == Qt::NoButton) return false;

    QWidget* to = target(mouse);
    track_capture(mouse, to);
    if (to == widget) return false;
    if (to) deliver(to, mouse);
    return true;
}

QWidget* PointerRouter::target(const QMouseEvent& event) const {
    if (capture_) return capture_;
    QPoint at = pixel_containing(event.scenePosition());
    if (!window_->rect().contains(at)) return nullptr;
    QWidget* child = window_->childAt(at);
    return child ? child : window_;
}

// A left press on a control captures the pointer for it; the left release frees it.
void PointerRouter::track_capture(const QMouseEvent& event, QWidget* to) {
    if (event.button() != Qt::LeftButton) return;
    if (is_press(event) && to && to != window_) capture_ = to;
    if (event.type() == QEvent::MouseButtonRelease) capture_ = nullptr;
}

void PointerRouter::deliver(QWidget* to, const QMouseEvent& event) const {
    // A click gives focus as it would had Qt delivered the press there itself.
    if (is_press(event) && (to->focusPolicy() & Qt::ClickFocus)) {
        to->setFocus(Qt::MouseFocusReason);
    }
    QPointF local = to->mapFrom(window_, event.scenePosition());
    QMouseEvent moved(event.type(), local, event.scenePosition(), event.globalPosition(),
                      event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
    moved.setTimestamp(event.timestamp());
    QCoreApplication::sendEvent(to, &moved);
}
