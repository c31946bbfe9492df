#include "platform/destroyed_window_watch.h"

#include <xcb/xproto.h>

#include <QCoreApplication>
#include <QWidget>

#include "platform/start_up_messages.h"

DestroyedWindowWatch::DestroyedWindowWatch(const QWidget& window) : window_(window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DestroyedWindowWatch::~DestroyedWindowWatch() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    // Qt's own destruction of the window leaves the widget without that native window first.
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window != window_.internalWinId()) return false;
    start_up_messages::say("the window was destroyed by another program");
    QCoreApplication::exit(1);
    return false;
}
