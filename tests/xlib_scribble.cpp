// The least any X client can do with a fast stroke, for the fast-stroke test to compare the
// program with: a window of the program's size and place, a white 220 x 220 area where the
// program has its drawing area, core pointer events, one thread, and each segment drawn on the
// window as soon as its move arrives. What this client misses is lost before any client.
// usage: xlib-scribble   (runs until killed; the window is named "Xlib scribble")
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace {

// The program's client area and the drawing area inside it.
constexpr int window_x = 864, window_y = 168, window_width = 341, window_height = 247;
constexpr int area_x = 8, area_y = 16, area_size = 220;

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xlib-scribble: cannot open the display\n");
        return 1;
    }
    int screen = XDefaultScreen(display);
    Window root = XRootWindow(display, screen);
    unsigned long white = XWhitePixel(display, screen), black = XBlackPixel(display, screen);

    Window window = XCreateSimpleWindow(display, root, window_x, window_y, window_width,
                                        window_height, 0, black, 0xd4d0c8);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = window_x;
    hints.y = window_y;
    hints.width = window_width;
    hints.height = window_height;
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, "Xlib scribble");

    Window area =
        XCreateSimpleWindow(display, window, area_x, area_y, area_size, area_size, 0, black, white);
    XSelectInput(display, area, ButtonPressMask | ButtonReleaseMask | PointerMotionMask);

    XGCValues values{};
    values.foreground = black;
    values.line_width = 0;
    // Like LineTo: a segment leaves out its end point, the start of the next one.
    values.cap_style = CapNotLast;
    GC pen = XCreateGC(display, area, GCForeground | GCLineWidth | GCCapStyle, &values);

    XMapWindow(display, area);
    XMapWindow(display, window);
    XFlush(display);

    bool drawing = false;
    int last_x = 0, last_y = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ButtonPress && event.xbutton.button == Button1) {
            drawing = true;
            last_x = event.xbutton.x;
            last_y = event.xbutton.y;
        } else if (event.type == ButtonRelease && event.xbutton.button == Button1) {
            drawing = false;
        } else if (event.type == MotionNotify && drawing) {
            XDrawLine(display, area, pen, last_x, last_y, event.xmotion.x, event.xmotion.y);
            XFlush(display);
            last_x = event.xmotion.x;
            last_y = event.xmotion.y;
        }
    }
}
