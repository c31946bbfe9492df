#include "platform/window_placement.h"

#include <xcb/xproto.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "platform/window_system.h"
#include "platform/x11_root.h"

namespace {

ScreenArea area_of(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// A coordinate in a screen's logical pixels: Qt keeps a screen's top-left corner where it lies in
// device pixels and divides the distances from there by the screen's factor.
double logical(int device, int origin, double ratio) {
    return origin + (device - static_cast<double>(origin)) / ratio;
}

int to_int(double value) {
    return static_cast<int>(std::clamp(value, double{INT_MIN}, double{INT_MAX}));
}

// The framebuffer in a screen's logical pixels, rounded inwards.
ScreenArea logical_framebuffer(const QRect& device, const QScreen& screen) {
    const double ratio = screen.devicePixelRatio();
    const QPoint origin = screen.geometry().topLeft();
    const int left = to_int(std::ceil(logical(device.x(), origin.x(), ratio)));
    const int top = to_int(std::ceil(logical(device.y(), origin.y(), ratio)));
    const int right = to_int(std::floor(logical(device.x() + device.width(), origin.x(), ratio)));
    const int bottom = to_int(std::floor(logical(device.y() + device.height(), origin.y(), ratio)));
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window, WindowPosition designed)
    : window_(window), designed_(designed) {}

WindowPlacement::~WindowPlacement() {
    if (watching_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void WindowPlacement::before_show() {
    if (placed_ || on_wayland()) return;
    placed_ = true;
    if (std::optional<X11Root> root = x11_root()) {
        root_ = root->window;
        framebuffer_ = QRect(QPoint(0, 0), root->size);
    }
    // A window manager frames the window only once it is mapped: place it without a frame now,
    // and again when its first frame has been shown and the frame is known. Placed before the
    // native window is made, it is placed frame and all.
    const WindowPosition at =
        place_shown(areas(), {}, window_.width(), window_.height(), designed_, designed_);
    if (QPoint(at.x, at.y) != window_.pos()) window_.move(at.x, at.y);
    window_.winId();
    window_.windowHandle()->installEventFilter(this);
    watch_screens();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.windowHandle() && event->type() == QEvent::Expose &&
        window_.windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &WindowPlacement::place_framed, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// Where the window manager put the framed window stands while all of it is on a screen: it may
// have placed the window itself.
void WindowPlacement::place_framed() {
    const WindowPosition now{window_.x(), window_.y()};
    const WindowPosition at =
        place_shown(areas(), frame(), window_.width(), window_.height(), designed_, now);
    if (at != now) window_.move(at.x, at.y);
}

FrameExtents WindowPlacement::frame() const {
    const QMargins margins = window_.windowHandle()->frameMargins();
    return {margins.left(), margins.top(), margins.right(), margins.bottom()};
}

// Each screen's available area and the framebuffer, in the screen's logical pixels. Qt's
// screens are RandR's monitors, which may be declared anywhere; where there are none, Qt keeps
// the framebuffer's size from when it connected. Only the root window tells what is shown.
std::vector<ScreenArea> WindowPlacement::areas() const {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    std::vector<ScreenView> screens;
    auto add = [&](const QScreen& screen) {
        screens.push_back({area_of(screen.availableGeometry()),
                           root_ != 0 ? logical_framebuffer(framebuffer_, screen)
                                      : area_of(screen.virtualGeometry())});
    };
    add(*primary);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) add(*screen);
    }
    return usable_areas(screens);
}

void WindowPlacement::watch_screens() {
    watching_ = true;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        check_soon();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WindowPlacement::check_soon);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WindowPlacement::check_soon);
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void WindowPlacement::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &WindowPlacement::check_soon);
    connect(screen, &QScreen::availableGeometryChanged, this, &WindowPlacement::check_soon);
}

// The root window is resized with the framebuffer, as by xrandr --fb, which Qt passes over.
bool WindowPlacement::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
    if (root_ == 0 || configure->window != root_) return false;
    framebuffer_ = QRect(0, 0, configure->width, configure->height);
    check_soon();
    return false;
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
    const WindowPosition now{window_.x(), window_.y()};
    const WindowPosition at =
        kept_within_reach(areas(), frame(), window_.width(), window_.height(), now);
    if (at != now) window_.move(at.x, at.y);
}
