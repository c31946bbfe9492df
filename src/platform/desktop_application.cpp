#include "platform/desktop_application.h"

#include <QEvent>
#include <QFont>
#include <QScreen>

DesktopApplication::DesktopApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt's X11 plugin drops a pointer move when a later one is already queued, and a stroke drawn
    // from what is left cuts the corners of a fast zigzag. The plugin switches the dropping on as
    // QApplication's constructor loads it, so this must come after.
    setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
}

void DesktopApplication::size_fonts_for_96_dpi() {
    // The font set here comes back as a change of its own.
    if (sizing_) return;
    QScreen* screen = primaryScreen();
    QFont font = QApplication::font();
    if (!screen || font.pointSizeF() <= 0) return;
    font.setPointSizeF(font.pointSizeF() * 96.0 / screen->logicalDotsPerInchY());
    sizing_ = true;
    setFont(font);
    sizing_ = false;
}

bool DesktopApplication::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationFontChange) size_fonts_for_96_dpi();
    return QApplication::event(event);
}
