#include "platform/window_system.h"

#include <QGuiApplication>

bool on_wayland() {
    return QGuiApplication::platformName().startsWith(u"wayland");
}

// With shared memory Qt remembers every rectangle it has shown until a paint overlaps one, and
// walks that list at each paint: a stroke that never crosses itself makes each pointer move
// dearer than the last. Through the connection each paint costs the same.
void send_x11_frames_through_the_connection() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}
