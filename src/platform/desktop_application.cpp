#include "platform/desktop_application.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

DesktopApplication::DesktopApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt's X11 plugin drops a pointer move when a later one is already queued, and a stroke drawn
    // from what is left cuts the corners of a fast zigzag. The plugin switches the dropping on as
    // QApplication's constructor loads it, so this must come after.
    setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
}

// The screen's dpi after the rounded factor is taken out is 96 only where the factor was whole;
// the windows are sized as at 96 dpi all the same. The application's font is left to the desktop:
// once set by the program, a theme's new font would no longer replace it.
QFont DesktopApplication::window_font() const {
    QFont desktop = QApplication::font();
    const QScreen* screen = primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    if (desktop.pointSizeF() <= 0 || dpi <= 0 || dpi == 96) return QFont();
    desktop.setPointSizeF(desktop.pointSizeF() * 96 / dpi);
    return desktop;
}

bool DesktopApplication::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationFontChange || type == QEvent::ThemeChange) {
        size_window_fonts_later();
    } else if (type == QEvent::Polish && receiver->isWidgetType()) {
        // A window takes its font before it first shows.
        auto* widget = static_cast<QWidget*>(receiver);
        if (widget->isWindow()) widget->setFont(window_font());
    }
    return QApplication::notify(receiver, event);
}

// A theme may announce its font before Qt has taken it: qt6ct 0.10 posts the font change ahead of
// the theme change that brings the font in. The windows take the font once such an event has been
// handled, once for all that come together.
void DesktopApplication::size_window_fonts_later() {
    if (sizing_pending_) return;
    sizing_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            sizing_pending_ = false;
            const QFont font = window_font();
            for (QWidget* window : topLevelWidgets()) window->setFont(font);
        },
        Qt::QueuedConnection);
}
