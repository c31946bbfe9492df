#pragma once

#include <QPoint>
#include <QPointF>
#include <climits>
#include <cmath>

// The whole coordinate at or below v; past the ends of int, which a pointer grabbed far outside
// the window can report, the end of int rather than whatever the conversion would make of it.
inline int floor_to_int(double v) {
    double whole = std::floor(v);
    if (whole >= double(INT_MAX)) return INT_MAX;
    return whole > double(INT_MIN) ? int(whole) : INT_MIN;
}

// The pixel containing a position. Qt's own rounding would hand the far half of a pixel to its
// neighbour, and at device pixel ratio 2 every second screen pixel to the next surface pixel.
inline QPoint pixel_containing(QPointF at) {
    return {floor_to_int(at.x()), floor_to_int(at.y())};
}

// One side of a surface of `surface` pixels shown across `device` device pixels, as nearest-
// neighbour sampling shows it: each device pixel takes the surface pixel under its centre, so
// every surface pixel is a block of whole device pixels whose sizes differ by at most one. At
// whole factors the blocks are equal; at 1.25 every 4 surface pixels take 5 device pixels.
struct Blocks {
    int surface = 1;
    int device = 1;

    // The surface pixel that device pixel d shows; past the edges the blocks go on alike.
    int surface_at(double d) const {
        return floor_to_int((2 * std::floor(d) + 1) * surface / (2.0 * device));
    }
    // The first device pixel of surface pixel s's block, for s from 0 to `surface`.
    int device_at(int s) const { return int((2LL * s * device + surface - 1) / (2LL * surface)); }
};
