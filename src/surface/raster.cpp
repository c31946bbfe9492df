/*
 * Draws rectangles, ellipses and lines into a row-major pixel buffer, visiting only rows or steps
 * that can be visible. Coordinates are widened to 64 bits and handled as inclusive ranges, then
 * returned as a half-open box of what changed. The area operations pass column runs to span, which
 * clips them again and counts them; line first narrows its steps to the visible ones and then
 * writes pixels directly.
 */
#include "raster.h"

#include <algorithm>
#include <utility>

#include "ellipse_rows.h"

namespace raster {
namespace {

// Twice the product of two 32-bit extents can reach about 2^65, too large for 64 bits.
__extension__ using Int128 = __int128;

// Inclusive at both ends, unlike Box, so a single column has first == last.
struct Range {
    int64_t first;
    int64_t last;
    bool empty() const { return first > last; }
};

// The figure's box with its corners in order, widened so that no coordinate arithmetic overflows.
struct Ordered {
    int64_t left, top, right, bottom;
};

Ordered ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {std::min<int64_t>(x1, x2), std::min<int64_t>(y1, y2), std::max<int64_t>(x1, x2),
            std::max<int64_t>(y1, y2)};
}

Range intersect(Range a, Range b) {
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

Box box_of(Range columns, Range rows) {
    if (columns.empty() || rows.empty()) return {};
    // The + 1 turns inclusive ends into Box's exclusive ones.
    return {int32_t(columns.first), int32_t(rows.first), int32_t(columns.last + 1),
            int32_t(rows.last + 1)};
}

// floor(a / b) for b > 0.
int64_t floor_div(Int128 a, Int128 b) {
    Int128 q = a / b;
    // Division truncates towards zero, so -1 / 4 gives 0 and must drop to -1.
    if (a % b != 0 && a < 0) --q;
    return int64_t(q);
}

// The minor-axis offset of step i of a line with n steps and minor extent d is d * i / n rounded
// to nearest, an exact half going to the smaller value: this numerator floored by 2n.
Int128 offset_numerator(int64_t d, int64_t n, int64_t i) { return Int128(2) * d * i + n - 1; }

// With d = 1, n = 2, i = 1 the numerator is 3 and 3 / 4 floors to 0; with d = -1 it is -1, which
// floors to -1. Both halves go to the smaller value.
int64_t line_offset(int64_t d, int64_t n, int64_t i) {
    return floor_div(offset_numerator(d, n, i), Int128(2) * n);
}

// The first i in [lo, hi] where a monotone predicate turns true, or hi + 1.
template <typename Pred>
int64_t first_true(int64_t lo, int64_t hi, Pred pred) {
    // The answer stays within [lo, end]; starting end past hi lets hi + 1 mean that no step
    // matched.
    int64_t end = hi + 1;
    while (lo < end) {
        int64_t mid = lo + (end - lo) / 2;
        if (pred(mid)) {
            end = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

}  // namespace

Raster::Raster(int32_t width, int32_t height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(size_t(width_) * size_t(height_), fill) {}

void Raster::span(int64_t y, int64_t first, int64_t last, Pixel colour) {
    // A zero-width surface gives the range 0..-1, which is empty, so nothing is written.
    Range visible = intersect({first, last}, {0, width_ - 1});
    if (y < 0 || y >= height_ || visible.empty()) return;
    ++work_.spans;
    Pixel* row = pixels_.data() + index(0, int32_t(y));
    std::fill(row + visible.first, row + visible.last + 1, colour);
}

// The corners are not put in order here: x2 <= x1 or y2 <= y1 paints nothing.
Box Raster::fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel brush) {
    Range columns = intersect({x1, int64_t(x2) - 1}, {0, width_ - 1});
    Range rows = intersect({y1, int64_t(y2) - 1}, {0, height_ - 1});
    if (columns.empty() || rows.empty()) return {};
    for (int64_t y = rows.first; y <= rows.last; ++y) {
        ++work_.rows;
        span(y, columns.first, columns.last, brush);
    }
    return box_of(columns, rows);
}

Box Raster::rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pen, Pixel brush) {
    Ordered o = ordered(x1, y1, x2, y2);
    Range columns = intersect({o.left, o.right - 1}, {0, width_ - 1});
    Range rows = intersect({o.top, o.bottom - 1}, {0, height_ - 1});
    if (columns.empty() || rows.empty()) return {};
    for (int64_t y = rows.first; y <= rows.last; ++y) {
        ++work_.rows;
        // Compared with the unclipped box, so an edge that lies off the surface is not redrawn at
        // the surface's border.
        if (y == o.top || y == o.bottom - 1) {
            span(y, o.left, o.right - 1, pen);
            continue;
        }
        span(y, o.left, o.left, pen);
        // For a box one or two columns wide this run is empty and span skips it.
        span(y, o.left + 1, o.right - 2, brush);
        span(y, o.right - 1, o.right - 1, pen);
    }
    return box_of(columns, rows);
}

Box Raster::ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pen, Pixel brush) {
    Ordered o = ordered(x1, y1, x2, y2);
    // The widest difference, from -2^31 to 2^31 - 1, is 2^32 - 1 and still fits.
    auto width = uint32_t(o.right - o.left);
    auto height = uint32_t(o.bottom - o.top);
    Range rows = intersect({o.top, o.bottom - 1}, {0, height_ - 1});
    if (width == 0 || height == 0 || rows.empty()) return {};
    EllipseRows shape(width, height);
    auto run_at = [&](int64_t y) {
        // Rows outside the box get the empty run 0..-1, which leaves no inner columns beside it,
        // so the figure's top and bottom rows are all pen.
        return y < o.top || y >= o.bottom ? RowRun{} : shape.row(uint32_t(y - o.top));
    };
    // Starts inverted, so the first visible run replaces both ends, and it stays empty if no run
    // reaches the surface.
    Range changed{width_, -1};
    // Taken from the figure even when that row is above the surface, so clipping does not alter
    // the outline.
    RowRun above = run_at(rows.first - 1);
    RowRun here = run_at(rows.first);
    for (int64_t y = rows.first; y <= rows.last; ++y) {
        ++work_.rows;
        RowRun below = run_at(y + 1);
        // A pixel is inside when its four neighbours are covered; the rest of the run is outline.
        int64_t inner_first = std::max({here.first + 1, above.first, below.first});
        int64_t inner_last = std::min({here.last - 1, above.last, below.last});
        int64_t first = o.left + here.first;
        int64_t last = o.left + here.last;
        // With here 2..7, above 4..5 and below 1..8 the inner run is 4..5: pen on 2..3 and 6..7,
        // brush between.
        if (inner_first > inner_last) {
            span(y, first, last, pen);
        } else {
            span(y, first, o.left + inner_first - 1, pen);
            span(y, o.left + inner_first, o.left + inner_last, brush);
            span(y, o.left + inner_last + 1, last, pen);
        }
        Range visible = intersect({first, last}, {0, width_ - 1});
        if (!visible.empty()) {
            changed = {std::min(changed.first, visible.first), std::max(changed.last, visible.last)};
        }
        // Sliding the three runs down means only one new row is computed per step.
        above = here;
        here = below;
    }
    return box_of(changed, rows);
}

Box Raster::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pen) {
    int64_t dx = int64_t(x2) - x1;
    int64_t dy = int64_t(y2) - y1;
    // Equal extents count as y-major; n is then the larger extent, so it is 0 only when both
    // points coincide.
    bool x_major = std::abs(dx) > std::abs(dy);
    // Walk along the major axis; (major, minor) are (x, y) or (y, x).
    int64_t major0 = x_major ? x1 : y1;
    int64_t minor0 = x_major ? y1 : x1;
    int64_t d_major = x_major ? dx : dy;
    int64_t d_minor = x_major ? dy : dx;
    int64_t major_limit = x_major ? width_ : height_;
    int64_t minor_limit = x_major ? height_ : width_;
    int64_t n = std::abs(d_major);
    if (n == 0) return {};
    int64_t step = d_major > 0 ? 1 : -1;

    // Steps whose major coordinate is on the surface.
    int64_t lo = step > 0 ? -major0 : major0 - (major_limit - 1);
    // From x = -5 to 5 on a surface 4 wide, steps 5..8 remain, which are columns 0..3.
    int64_t hi = step > 0 ? major_limit - 1 - major0 : major0;
    lo = std::max<int64_t>(lo, 0);
    // Stopping at n - 1 leaves out the end point.
    hi = std::min<int64_t>(hi, n - 1);
    if (lo > hi) return {};
    // The minor coordinate moves monotonically, so the steps on the surface form one range.
    auto minor_at = [&](int64_t i) { return minor0 + line_offset(d_minor, n, i); };
    if (d_minor >= 0) {
        lo = first_true(lo, hi, [&](int64_t i) { return minor_at(i) >= 0; });
        // If the first search found nothing, lo is already hi + 1; this one then returns lo, and
        // the range stays empty.
        hi = first_true(lo, hi, [&](int64_t i) { return minor_at(i) >= minor_limit; }) - 1;
    } else {
        lo = first_true(lo, hi, [&](int64_t i) { return minor_at(i) < minor_limit; });
        hi = first_true(lo, hi, [&](int64_t i) { return minor_at(i) < 0; }) - 1;
    }
    if (lo > hi) return {};

    // Step the rounded minor coordinate with an exact remainder: no division per pixel.
    int64_t twice_n = 2 * n;
    // Starting from the exact value at lo makes a clipped line hit the same pixels as the whole
    // line would.
    Int128 numerator = offset_numerator(d_minor, n, lo);
    int64_t offset = floor_div(numerator, twice_n);
    auto remainder = int64_t(numerator - Int128(offset) * twice_n);
    int64_t major = major0 + step * lo;
    int64_t minor = minor0 + offset;
    Range columns{width_, -1};
    Range rows{height_, -1};
    auto extend = [](Range& r, int64_t v) { r = {std::min(r.first, v), std::max(r.last, v)}; };
    for (int64_t i = lo; i <= hi; ++i) {
        int64_t x = x_major ? major : minor;
        int64_t y = x_major ? minor : major;
        pixels_[index(int32_t(x), int32_t(y))] = pen;
        // Both coordinates move monotonically, so the two end steps bound the changed box.
        if (i == lo || i == hi) {
            extend(columns, x);
            extend(rows, y);
        }
        major += step;
        // The minor extent is at most n, so one correction restores 0 <= remainder < 2n. For
        // d_minor = 2 and n = 4 the remainders run 3, 7, 3, 7 and the offsets 0, 0, 1, 1.
        remainder += 2 * d_minor;
        if (remainder >= twice_n) {
            remainder -= twice_n;
            ++minor;
        } else if (remainder < 0) {
            remainder += twice_n;
            --minor;
        }
    }
    // Pixels are written without span, so they are counted here, one each.
    work_.spans += uint64_t(hi - lo + 1);
    return box_of(columns, rows);
}

}  // namespace raster
