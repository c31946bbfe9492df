#pragma once

#include <cstdint>
#include <vector>

namespace raster {

// Columns covered on one row of a figure, relative to the figure box's left edge.
struct RowRun {
    int64_t first = 0;
    int64_t last = -1;
    bool empty() const { return first > last; }
};

// The ellipse inscribed in a width x height pixel box, answered row by row at a cost that
// does not depend on the box's size. Sides may be anything from 0 to 2^32 - 1. How the rule
// follows from the quadrant walk: docs/ellipse-rows.md.
class EllipseRows {
public:
    EllipseRows(uint32_t width, uint32_t height);

    // The covered columns of row y, 0 <= y < height; empty when the box is.
    RowRun row(uint32_t y) const;

    // Square roots taken so far by row(), a few per row: the measure of its work.
    uint64_t square_roots() const { return square_roots_; }

private:
    // Lets the tests reach the landing column, the exact search and the square root on their own.
    friend class EllipseRowsProbe;

    // The walk's doubled distance X from the centre when it lands on the n-th row out from the
    // middle; negative when the walk never lands there.
    int64_t landing_x(int64_t n) const;
    int64_t search_x(int64_t n) const;
    bool search_reaches(int64_t n, int64_t v) const;

    int64_t alpha(int64_t n) const;
    int64_t beta(int64_t n) const;
    bool steps_down(int64_t x, int64_t y) const;
    bool steps_left(int64_t x, int64_t y) const;
    int64_t row_y(int64_t n) const { return b1_ + 2 * n; }
    static uint64_t isqrt(uint64_t n);
    // isqrt, counted.
    uint64_t counted_isqrt(uint64_t n) const {
        ++square_roots_;
        return isqrt(n);
    }

    uint32_t width_;
    uint32_t height_;
    int64_t a_ = 0;
    int64_t b_ = 0;
    int64_t p_ = 0;
    int64_t b1_ = 0;
    uint64_t aa_ = 0;
    uint64_t bb_ = 0;
    mutable uint64_t square_roots_ = 0;
};

// The same runs as EllipseRows, all rows at once by walking the quadrant: a few additions per
// row instead of a per-row solution, so it pays when most rows of a box are drawn.
class EllipseWalk {
public:
    // Sides up to this keep every term of the walk far inside 64 bits.
    static constexpr uint32_t max_side = 1u << 16;

    // Walks a box of 1 to max_side on each side. Keeps its storage for the next box.
    void walk(uint32_t width, uint32_t height);

    // The first covered column of rows -1 to height of the box last walked, in that order.
    // Runs end as far from the right edge of the box as they start from the left; the rows
    // off the box hold its width, as if narrower than any run.
    const int64_t* firsts() const { return first_.data(); }
    // The covered columns of row y, 0 <= y < height.
    RowRun row(uint32_t y) const { return {first_[y + 1], a_ - first_[y + 1]}; }
    // The steps the last walk took: at most (width + height) / 2 + 1.
    uint64_t steps() const { return steps_; }

private:
    int64_t a_ = 0;
    uint64_t steps_ = 0;
    std::vector<int64_t> first_;
};

}  // namespace raster
