/*
 * Recognises Wayland by the prefix of Qt's platform name, so wayland-egl matches too.
 */
#include "platform/window_system.h"

#include <QGuiApplication>

bool on_wayland() {
    return QGuiApplication::platformName().startsWith(u"wayland");
}
