#include "platform/desktop_application.h"

#include <QEvent>
#include <QScreen>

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

void DesktopApplication::follow_desktop_font(QWidget& window) {
    window.setFont(window_font());
    // Qt 6.4 and 6.8 tell the windows of a theme change, not the application.
    window.installEventFilter(this);
    windows_.emplace_back(&window);
}

bool DesktopApplication::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::ThemeChange) {
        size_window_fonts_later();
    }
    return QApplication::event(event);
}

bool DesktopApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ThemeChange) size_window_fonts_later();
    return QApplication::eventFilter(watched, event);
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
            std::erase_if(windows_, [](const QPointer<QWidget>& window) { return !window; });
            const QFont font = window_font();
            for (QWidget* window : windows_) window->setFont(font);
        },
        Qt::QueuedConnection);
}
