#pragma once

#include <QSize>
#include <cstdint>
#include <optional>

// The X server's root window, whose size is the framebuffer's, as it was when Qt connected.
struct X11Root {
    std::uint32_t window = 0;
    QSize size;  // in device pixels
};

// Nothing off X11, or where Qt reaches the server without Xlib.
std::optional<X11Root> x11_root();
