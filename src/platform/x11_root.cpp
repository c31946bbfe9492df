#include "platform/x11_root.h"

#include <QGuiApplication>

// Last: Xlib's macros (None, Expose, Bool...) would clash with the names of anything after them.
#include <X11/Xlib.h>

// Read from the display Qt opened, through Xlib's macros alone: a library linked for a few
// requests would cost every symbol lookup of the program's start.
std::optional<X11Root> x11_root() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    const int screen = DefaultScreen(display);
    return X11Root{static_cast<std::uint32_t>(RootWindow(display, screen)),
                   QSize(DisplayWidth(display, screen), DisplayHeight(display, screen))};
}
