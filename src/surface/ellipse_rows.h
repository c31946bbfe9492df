#pragma once

#include <cstdint>

namespace raster {

// Columns covered on one row of a figure, relative to the figure box's left edge.
struct RowRun {
    int64_t first = 0;
    int64_t last = -1;
    bool empty() const { return first > last; }
};

// The ellipse inscribed in a width x height pixel box, answered row by row at a cost that
// does not depend on the box's size. Sides may be anything from 0 to 2^32 - 1.
class EllipseRows {
public:
    EllipseRows(uint32_t width, uint32_t height);

    // The covered columns of row y, 0 <= y < height; empty when the box is.
    RowRun row(uint32_t y) const;

private:
    uint32_t width_;
    uint32_t height_;
};

}  // namespace raster
