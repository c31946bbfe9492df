#include "platform/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "platform/window_system.h"

QRect moved_inside(QRect frame, const QRect& area) {
    // The far edges first, so that the near ones win where the frame is the larger.
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    return frame;
}

QRect kept_within_reach(const QRect& frame, const QList<QRect>& areas) {
    const QRect title_bar(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), 24)));
    const int grip = std::min(frame.width(), 48);
    QRect best = frame;
    int best_distance = -1;
    for (const QRect& area : areas) {
        const QRect shown = title_bar & area;
        if (shown.width() >= grip && shown.height() == title_bar.height()) return frame;
        const QRect inside = moved_inside(frame, area);
        const int distance = std::abs(inside.x() - frame.x()) + std::abs(inside.y() - frame.y());
        if (best_distance < 0 || distance < best_distance) best = inside, best_distance = distance;
    }
    return best;
}

namespace {

QRect available_at(const QPoint& at, const QWidget& window) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves the window's frame to the top-left corner of `to`, if it is not there.
void move_frame(QWidget& window, const QRect& to) {
    if (to.topLeft() != window.pos()) window.move(to.topLeft());
}

}  // namespace

// A window manager frames the window only once it is mapped: placed now without a frame, and
// again when its first frame has been shown and the frame is known.
void WindowPlacement::before_show() {
    if (placed_ || on_wayland()) return;
    placed_ = true;
    move_frame(window_,
               moved_inside(QRect(designed_, window_.size()), available_at(designed_, window_)));
    window_.winId();
    window_.windowHandle()->installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &WindowPlacement::place_framed, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// Where the window manager put the framed window stays as far as it lies on the screen: it may
// have placed the window itself. Then the screens are watched.
void WindowPlacement::place_framed() {
    const QRect frame = window_.frameGeometry();
    move_frame(window_, moved_inside(frame, available_at(frame.topLeft(), window_)));
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &WindowPlacement::check_soon);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, watch);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WindowPlacement::check_soon);
}

// One check once Qt has taken in the change: a monitor going and another coming is one change.
void WindowPlacement::check_soon() {
    if (check_queued_) return;
    check_queued_ = true;
    QMetaObject::invokeMethod(this, &WindowPlacement::check_reach, Qt::QueuedConnection);
}

void WindowPlacement::check_reach() {
    check_queued_ = false;
    if (!window_.isVisible()) return;
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    move_frame(window_, kept_within_reach(window_.frameGeometry(), areas));
}
