#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/ellipse_rows.h"

namespace raster {

// A pixel as stored in the buffer: 0xffRRGGBB, the layout the screen takes without conversion.
using Pixel = uint32_t;

constexpr Pixel pixel_from_bgr(uint32_t bgr) {
    return 0xff000000u | (bgr & 0xffu) << 16 | (bgr & 0xff00u) | (bgr >> 16 & 0xffu);
}

// A half-open rectangle of pixels, left <= x < right and top <= y < bottom.
struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};

// What the operations have visited: the measure of their work, independent of any clock.
struct WorkCount {
    uint64_t rows = 0;
    uint64_t spans = 0;         // runs of pixels set, a line's pixels one each
    uint64_t walk_steps = 0;    // steps of the ellipse walk, which covers the whole box
    uint64_t square_roots = 0;  // taken by the per-row ellipse rule
};

// A fixed-size pixel buffer and the drawing operations on it. Coordinates are any signed 32-bit
// values; everything is clipped to the buffer, and each operation returns the box it changed.
class Raster {
public:
    Raster(int32_t width, int32_t height, Pixel fill = 0xffffffffu);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Pixel at(int32_t x, int32_t y) const { return pixels_[index(x, y)]; }
    Pixel* data() { return pixels_.get(); }
    const Pixel* data() const { return pixels_.get(); }
    int bytes_per_line() const { return width_ * int(sizeof(Pixel)); }
    const WorkCount& work() const { return work_; }

    Box fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel brush);
    Box rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pen, Pixel brush);
    Box ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pen, Pixel brush);
    // Pixels from (x1, y1) up to, not including, (x2, y2).
    Box line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pen);

private:
    size_t index(int32_t x, int32_t y) const { return size_t(y) * size_t(width_) + size_t(x); }
    Pixel* row_start(int64_t y) { return pixels_.get() + size_t(y) * size_t(width_); }
    // Columns first..last of row y, which is on the surface, clipped to its width.
    void fill_columns(int64_t y, int64_t first, int64_t last, Pixel colour);
    // The first columns of an ellipse box's rows first_row - 1 to last_row + 1.
    const int64_t* row_firsts(int64_t top, uint32_t width, uint32_t height, int64_t first_row,
                              int64_t last_row);

    int32_t width_;
    int32_t height_;
    // Left uninitialised until the constructor's fill: a vector would set each pixel twice.
    std::unique_ptr<Pixel[]> pixels_;
    WorkCount work_;
    // Kept between ellipses so that drawing one allocates nothing.
    EllipseWalk walk_;
    std::vector<int64_t> firsts_;
};

}  // namespace raster
