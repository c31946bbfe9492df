#include "raster/raster.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

namespace raster {
namespace {

// Working out one ellipse row on its own (a few square roots of 128-bit quotients, some 380
// instructions) costs about as much as this many steps of the walk (some 20 each).
constexpr int64_t walk_steps_per_solved_row = 16;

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

// One row of an ellipse: outline, inside and outline columns, the inside possibly empty.
struct EllipseRow {
    Range pen_left;
    Range brush;
    Range pen_right;
};

Box box_of(Range columns, Range rows) {
    if (columns.empty() || rows.empty()) return {};
    return {int32_t(columns.first), int32_t(rows.first), int32_t(columns.last + 1),
            int32_t(rows.last + 1)};
}

// glibc's wmemset stores as wide as the processor allows; on Linux wchar_t is 32 bits.
static_assert(sizeof(wchar_t) == sizeof(Pixel));

// count >= 1.
void fill_pixels(Pixel* first, int64_t count, Pixel colour) {
    // Short runs, an outline's or a chessboard cell's, cost less as a few stores than as a
    // call: an outline's one to three pixels in three overlapping ones, up to a few cache lines
    // in 16-byte ones with the last overlapping.
    if (count <= 3) {
        first[0] = colour;
        first[count / 2] = colour;
        first[count - 1] = colour;
        return;
    }
    if (count <= 64) {
        const Pixel four[4] = {colour, colour, colour, colour};
        for (int64_t i = 0; i + 4 < count; i += 4) std::memcpy(first + i, four, sizeof four);
        std::memcpy(first + count - 4, four, sizeof four);
        return;
    }
    wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(colour), size_t(count));
}

// The minor-axis offset of step i of a line with n steps and minor extent d is d * i / n rounded
// to nearest, an exact half going to the smaller value: floor((2di + n - 1) / 2n), with what that
// division leaves, in [0, 2n), for stepping on from there. |d| <= n < 2^32 and 0 <= i < n.
struct LineOffset {
    int64_t offset;
    int64_t remainder;
};

LineOffset line_offset_at(int64_t d, int64_t n, int64_t i) {
    // di = qn + r with 0 <= r < n. |d|i fits 64 unsigned bits, where 2di would need 66.
    const uint64_t product = uint64_t(d < 0 ? -d : d) * uint64_t(i);
    int64_t q = int64_t(product / uint64_t(n));
    int64_t r = int64_t(product % uint64_t(n));
    if (d < 0 && r != 0) {
        q = -q - 1;
        r = n - r;
    } else if (d < 0) {
        q = -q;
    }
    // 2di + n - 1 = 2qn + t, with 0 <= t < 3n.
    const int64_t t = 2 * r + n - 1;
    return t < 2 * n ? LineOffset{q, t} : LineOffset{q + 1, t - 2 * n};
}

int64_t line_offset(int64_t d, int64_t n, int64_t i) {
    return line_offset_at(d, n, i).offset;
}

// The first i in [lo, hi] where a monotone predicate turns true, or hi + 1.
template <typename Pred>
int64_t first_true(int64_t lo, int64_t hi, Pred pred) {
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

// A line as it is walked: n steps along its major axis from major0, one pixel each, the minor
// coordinate of step i being minor0 + line_offset(d_minor, n, i).
struct LineWalk {
    bool x_major;  // (major, minor) are (x, y), or else (y, x)
    int64_t major0;
    int64_t minor0;
    int64_t d_minor;
    int64_t n;
    int64_t step;         // along the major axis, 1 or -1
    int64_t major_limit;  // the surface's size along each axis
    int64_t minor_limit;
};

LineWalk line_walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t width, int64_t height) {
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    const bool x_major = std::abs(dx) > std::abs(dy);
    const int64_t d_major = x_major ? dx : dy;
    return {.x_major = x_major,
            .major0 = x_major ? x1 : y1,
            .minor0 = x_major ? y1 : x1,
            .d_minor = x_major ? dy : dx,
            .n = std::abs(d_major),
            .step = d_major > 0 ? 1 : -1,
            .major_limit = x_major ? width : height,
            .minor_limit = x_major ? height : width};
}

// The steps whose pixels are on the surface. Both coordinates move monotonically along the
// line, so these form one range.
Range visible_steps(const LineWalk& l) {
    // Steps whose major coordinate is on the surface.
    const Range steps = intersect({l.step > 0 ? -l.major0 : l.major0 - (l.major_limit - 1),
                                   l.step > 0 ? l.major_limit - 1 - l.major0 : l.major0},
                                  {0, l.n - 1});
    auto on_surface = [&](int64_t minor) { return minor >= 0 && minor < l.minor_limit; };
    // With both ends of the minor extent on the surface, every step's minor coordinate is.
    if (steps.empty() || (on_surface(l.minor0) && on_surface(l.minor0 + l.d_minor))) return steps;
    auto minor_at = [&](int64_t i) { return l.minor0 + line_offset(l.d_minor, l.n, i); };
    int64_t lo = steps.first;
    int64_t hi = steps.last;
    if (l.d_minor >= 0) {
        lo = first_true(lo, hi, [&](int64_t i) { return minor_at(i) >= 0; });
        hi = first_true(lo, hi, [&](int64_t i) { return minor_at(i) >= l.minor_limit; }) - 1;
    } else {
        lo = first_true(lo, hi, [&](int64_t i) { return minor_at(i) < l.minor_limit; });
        hi = first_true(lo, hi, [&](int64_t i) { return minor_at(i) < 0; }) - 1;
    }
    return {lo, hi};
}

// Sets the pixels of the given steps, all on the surface, and returns the box they cover.
Box step_line(const LineWalk& l, Range steps, Pixel* pixels, Pixel pen) {
    // Step the rounded minor coordinate with an exact remainder: no division per pixel, and
    // none at all for a line that starts on the surface, where the offset is 0.
    const int64_t twice_n = 2 * l.n;
    int64_t offset = 0;
    int64_t remainder = l.n - 1;
    if (steps.first > 0) {
        const LineOffset start = line_offset_at(l.d_minor, l.n, steps.first);
        offset = start.offset;
        remainder = start.remainder;
    }
    int64_t major = l.major0 + l.step * steps.first;
    int64_t minor = l.minor0 + offset;
    const int64_t width = l.x_major ? l.major_limit : l.minor_limit;
    auto plot = [&] {
        const int64_t x = l.x_major ? major : minor;
        const int64_t y = l.x_major ? minor : major;
        pixels[y * width + x] = pen;
    };
    // The first and the last pixel are opposite corners of the changed box.
    const int64_t first_major = major;
    const int64_t first_minor = minor;
    for (int64_t i = steps.first; i < steps.last; ++i) {
        plot();
        major += l.step;
        remainder += 2 * l.d_minor;
        if (remainder >= twice_n) {
            remainder -= twice_n;
            ++minor;
        } else if (remainder < 0) {
            remainder += twice_n;
            --minor;
        }
    }
    plot();
    Range majors{std::min(first_major, major), std::max(first_major, major)};
    Range minors{std::min(first_minor, minor), std::max(first_minor, minor)};
    return l.x_major ? box_of(majors, minors) : box_of(minors, majors);
}

}  // namespace

Raster::Raster(int32_t width, int32_t height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(std::make_unique_for_overwrite<Pixel[]>(size_t(width_) * size_t(height_))) {
    if (width_ > 0 && height_ > 0) fill_pixels(pixels_.get(), int64_t(width_) * height_, fill);
}

// Inline: the figures call it for every run they set.
inline void Raster::fill_columns(int64_t y, int64_t first, int64_t last, Pixel colour) {
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, width_ - 1);
    if (first > last) return;
    ++work_.spans;
    fill_pixels(row_start(y) + first, last - first + 1, colour);
}

Box Raster::fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel brush) {
    Range columns = intersect({x1, int64_t(x2) - 1}, {0, width_ - 1});
    Range rows = intersect({y1, int64_t(y2) - 1}, {0, height_ - 1});
    if (columns.empty() || rows.empty()) return {};
    int64_t count = rows.last - rows.first + 1;
    work_.rows += uint64_t(count);
    if (columns.first == 0 && columns.last == width_ - 1) {
        // Whole rows lie end to end in the buffer: one fill for all of them.
        work_.spans += uint64_t(count);
        fill_pixels(row_start(rows.first), count * width_, brush);
        return box_of(columns, rows);
    }
    for (int64_t y = rows.first; y <= rows.last; ++y) {
        fill_columns(y, columns.first, columns.last, brush);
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
        if (y == o.top || y == o.bottom - 1) {
            fill_columns(y, o.left, o.right - 1, pen);
            continue;
        }
        fill_columns(y, o.left, o.left, pen);
        fill_columns(y, o.left + 1, o.right - 2, brush);
        fill_columns(y, o.right - 1, o.right - 1, pen);
    }
    return box_of(columns, rows);
}

Box Raster::ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pen, Pixel brush) {
    Ordered o = ordered(x1, y1, x2, y2);
    auto width = uint32_t(o.right - o.left);
    auto height = uint32_t(o.bottom - o.top);
    Range rows = intersect({o.top, o.bottom - 1}, {0, height_ - 1});
    if (width == 0 || height == 0 || rows.empty()) return {};
    // Runs are centred in the box, so a row is known by its first column alone.
    const int64_t* first = row_firsts(o.top, width, height, rows.first, rows.last) + 1;
    const int64_t a = int64_t{width} - 1;
    // A pixel is inside when its four neighbours are covered; the rest of the run is outline.
    auto spans_of = [&](int64_t k) {
        int64_t inner = std::max({first[k] + 1, first[k - 1], first[k + 1]});
        Range run{o.left + first[k], o.left + a - first[k]};
        if (2 * inner > a) return EllipseRow{run, {0, -1}, {0, -1}};
        return EllipseRow{{run.first, o.left + inner - 1},
                          {o.left + inner, o.left + a - inner},
                          {o.left + a - inner + 1, run.last}};
    };
    auto fill = [&](int64_t y, const EllipseRow& row) {
        fill_columns(y, row.pen_left.first, row.pen_left.last, pen);
        fill_columns(y, row.brush.first, row.brush.last, brush);
        fill_columns(y, row.pen_right.first, row.pen_right.last, pen);
    };

    // A row and its mirror across the middle of the box have the same run: one works out both.
    const int64_t mirror_sum = o.top + o.bottom - 1;
    int64_t widest = a;
    int64_t y = rows.first;
    for (; 2 * y <= mirror_sum && y <= rows.last; ++y) {
        int64_t k = y - rows.first;
        widest = std::min(widest, first[k]);
        EllipseRow row = spans_of(k);
        fill(y, row);
        int64_t mirror = mirror_sum - y;
        if (mirror != y && mirror <= rows.last) fill(mirror, row);
    }
    // Rows of the lower half whose mirrors are above the surface.
    for (y = std::max(y, mirror_sum - rows.first + 1); y <= rows.last; ++y) {
        int64_t k = y - rows.first;
        widest = std::min(widest, first[k]);
        fill(y, spans_of(k));
    }
    work_.rows += uint64_t(rows.last - rows.first + 1);
    // Every run lies within the widest, so that one, clipped, spans all changed columns.
    Range changed = intersect({o.left + widest, o.left + a - widest}, {0, width_ - 1});
    return box_of(changed, rows);
}

// The first column of each visible row and the one above and below, relative to the box;
// a row off the box counts as narrower than any run.
const int64_t* Raster::row_firsts(int64_t top, uint32_t width, uint32_t height, int64_t first_row,
                                  int64_t last_row) {
    // The walk takes about (width + height) / 2 steps for the whole box, whatever part of it
    // shows; the per-row rule works out only the rows needed. Walk unless that would take more
    // steps than the rows' own solutions cost.
    const int64_t rows_needed = last_row - first_row + 3;
    const int64_t walk_steps = (int64_t{width} + height) / 2;
    if (width <= EllipseWalk::max_side && height <= EllipseWalk::max_side &&
        walk_steps <= walk_steps_per_solved_row * rows_needed) {
        walk_.walk(width, height);
        work_.walk_steps += walk_.steps();
        return walk_.firsts() + (first_row - top);
    }
    EllipseRows shape(width, height);
    const int64_t bottom = top + int64_t{height};
    firsts_.resize(size_t(last_row - first_row + 3));
    for (int64_t y = first_row - 1, k = 0; y <= last_row + 1; ++y, ++k) {
        bool in_box = y >= top && y < bottom;
        firsts_[size_t(k)] = in_box ? shape.row(uint32_t(y - top)).first : int64_t{width};
    }
    work_.square_roots += shape.square_roots();
    return firsts_.data();
}

Box Raster::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pen) {
    const LineWalk walk = line_walk(x1, y1, x2, y2, width_, height_);
    if (walk.n == 0) return {};
    const Range steps = visible_steps(walk);
    if (steps.empty()) return {};
    work_.spans += uint64_t(steps.last - steps.first + 1);
    return step_line(walk, steps, pixels_.get(), pen);
}

}  // namespace raster
