#include "platform/display_checks.h"

#include <QGuiApplication>
#include <QScreen>

QString no_screen_reason() {
    if (QGuiApplication::primaryScreen()) return {};
    return "cannot show the window: the platform plugin " + QGuiApplication::platformName() +
           " found no screen";
}

QString display_unusable_reason() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Qt draws nothing into a window of fewer than 15 bits a pixel: one line instead of a black
    // window.
    if (screen && screen->depth() < 15) {
        return QString(
                   "cannot show the window: the display's colour depth of %1 bits is not "
                   "supported; it needs 15 bits or more")
            .arg(screen->depth());
    }
    return {};
}
