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
