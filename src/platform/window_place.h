#pragma once

#include <span>
#include <vector>

// Where a top-level window goes on the screen: the pure rule, apart from Qt so that a table of
// screens, frames and sizes can test it.

struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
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

// The part of the area inside the bounds; without width or height where they do not meet.
ScreenArea overlap(const ScreenArea& area, const ScreenArea& bounds);

// A screen as placement sees it: its available area and the framebuffer, both in its own
// coordinates. A monitor may be declared partly or wholly outside the framebuffer, where nothing
// is shown.
struct ScreenView {
    ScreenArea available;
    ScreenArea framebuffer;
};

// Where windows can be seen and reached: each screen's available area within the framebuffer,
// the primary screen's first, leaving out those with nothing inside; where no screen has any of
// it, the framebuffer as the primary screen sees it. Nothing where there is no screen.
std::vector<ScreenArea> usable_areas(std::span<const ScreenView> screens);

// Where a window goes once shown: where it stands while its whole frame lies on one of the areas
// (a window manager may have placed it), else at its designed place as place_window puts it in
// the area holding that place, or in the first area where none does.
WindowPosition place_shown(std::span<const ScreenArea> areas, const FrameExtents& frame,
                           int client_width, int client_height, WindowPosition designed,
                           WindowPosition now);

// Within reach: a 48 x 24 piece of the frame's top edge (the title bar) lies on one of the areas.
bool within_reach(std::span<const ScreenArea> areas, const FrameExtents& frame, int client_width,
                  int client_height, WindowPosition at);

// Where a window standing at `at` goes once the screens have changed: nowhere while it is within
// reach, else as little a way as brings it wholly inside one of the areas, the first of those
// nearest alike.
WindowPosition kept_within_reach(std::span<const ScreenArea> areas, const FrameExtents& frame,
                                 int client_width, int client_height, WindowPosition at);
