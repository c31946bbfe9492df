#pragma once

// Where a top-level window goes on the screen: the pure rule, apart from Qt so that a table of
// screens, frames and sizes can test it.

struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What a window manager adds around the client area: borders and title bar.
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct WindowPosition {
    int x = 0;
    int y = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// The top-left corner of the frame (of the client area where there is no frame) for a window of
// the given client size meant to stand at `designed`: there if the whole frame fits in the
// available area, else moved the least distance that brings it inside. Where the area is
// smaller than the frame, the frame's top-left corner stays in view, with the title bar and
// the first controls.
WindowPosition place_window(const ScreenArea& available, const FrameExtents& frame,
                            int client_width, int client_height, WindowPosition designed);
