// The one QGuiApplication a test program without widgets needs for fonts and screens.
#pragma once

#include <QGuiApplication>

// Makes it on the first call; later calls find it made.
inline void ensure_gui_application() {
    static int argc = 1;
    static char name[] = "kreslenie-test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}
