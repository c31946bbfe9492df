#include "raster_check.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "input_format.h"
#include "raster/raster.h"
#include "raster/wide_int.h"

namespace raster_fuzz {
namespace {

using raster::Box;
using raster::floor_div;
using raster::Int128;
using raster::Pixel;
using raster::Raster;

// Drawing colours always have an opaque alpha byte, so this marks a pixel nothing drew.
constexpr Pixel untouched = 0;
constexpr Pixel white = raster::pixel_from_bgr(0xFFFFFF);

struct Figure {
    Kind kind;
    int32_t x1, y1, x2, y2;
    Pixel pen, brush;
};

// A half-open box in 64 bits, wide enough for any figure.
struct Bounds {
    int64_t left, top, right, bottom;
};

std::string describe(const Figure& f) {
    const char* name = f.kind == Kind::FillRect    ? "fill_rect"
                       : f.kind == Kind::Rectangle ? "rectangle"
                       : f.kind == Kind::Ellipse   ? "ellipse"
                                                   : "line";
    return std::string(name) + "(" + std::to_string(f.x1) + ", " + std::to_string(f.y1) + ", " +
           std::to_string(f.x2) + ", " + std::to_string(f.y2) + ")";
}

// Built by appending: GCC 12 warns falsely about a literal prefixed to a string temporary.
std::string describe(const Box& b) {
    std::string text = "[";
    text += std::to_string(b.left) + ", " + std::to_string(b.top) + ", " + std::to_string(b.right) +
            ", " + std::to_string(b.bottom) + ")";
    return text;
}

std::string at(int64_t x, int64_t y) {
    std::string text = "(";
    text += std::to_string(x) + ", " + std::to_string(y) + ")";
    return text;
}

Box draw(Raster& r, const Figure& f) {
    switch (f.kind) {
        case Kind::FillRect:
            return r.fill_rect(f.x1, f.y1, f.x2, f.y2, f.brush);
        case Kind::Rectangle:
            return r.rectangle(f.x1, f.y1, f.x2, f.y2, f.pen, f.brush);
        case Kind::Ellipse:
            return r.ellipse(f.x1, f.y1, f.x2, f.y2, f.pen, f.brush);
        default:
            return r.line(f.x1, f.y1, f.x2, f.y2, f.pen);
    }
}

// The pixels the figure may cover, before clipping. FillRect does not reorder its corners.
Bounds figure_bounds(const Figure& f) {
    int64_t left = std::min(f.x1, f.x2), right = std::max(f.x1, f.x2);
    int64_t top = std::min(f.y1, f.y2), bottom = std::max(f.y1, f.y2);
    if (f.kind == Kind::FillRect) return {f.x1, f.y1, f.x2, f.y2};
    if (f.kind == Kind::LineTo) return {left, top, right + 1, bottom + 1};
    return {left, top, right, bottom};
}

std::optional<Figure> shifted(const Figure& f, int32_t dx, int32_t dy) {
    auto fits = [](int64_t v) {
        return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    };
    int64_t x1 = int64_t(f.x1) + dx, x2 = int64_t(f.x2) + dx;
    int64_t y1 = int64_t(f.y1) + dy, y2 = int64_t(f.y2) + dy;
    if (!fits(x1) || !fits(x2) || !fits(y1) || !fits(y2)) return std::nullopt;
    return Figure{f.kind, int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), f.pen, f.brush};
}

// The part of the surface a figure may touch.
struct Region {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The first index where two runs of pixels differ, or count when they do not.
size_t first_difference(const Pixel* a, const Pixel* b, size_t count) {
    if (count == 0 || std::memcmp(a, b, count * sizeof(Pixel)) == 0) return count;
    return size_t(std::mismatch(a, a + count, b).first - a);
}

// A surface for one figure at a time on untouched pixels; check_outside makes sure that
// the figure stays in its region, so only that needs wiping before the next one.
struct Sheet {
    Sheet(int32_t width, int32_t height) : raster(width, height, untouched) {}
    Raster raster;
    Region dirty;
};

class Checker {
public:
    Checker(int32_t width, int32_t height)
        : w_(width),
          h_(height),
          main_(width, height, white),
          before_(size_t(width) * size_t(height)),
          untouched_row_(size_t(width), untouched),
          alone_(width, height),
          moved_(width, height) {}

    bool fits(int32_t width, int32_t height) const { return width == w_ && height == h_; }
    // Back to a fresh white surface, as if newly made.
    void restart();
    std::string draw_and_check(const Figure& f, int32_t shift_x, int32_t shift_y);

private:
    static const Pixel* row(const Raster& r, int64_t y) { return r.data() + y * r.width(); }
    const Pixel* before_row(int64_t y) const { return before_.data() + y * w_; }
    // A pixel of the figure drawn alone.
    Pixel drawn(int64_t x, int64_t y) const { return row(alone_.raster, y)[x]; }
    bool on_surface(int64_t x, int64_t y) const { return x >= 0 && x < w_ && y >= 0 && y < h_; }
    void wipe(Sheet& sheet);
    // Wipes what the sheet's last figure drew, then draws this one.
    Box draw_alone(Sheet& sheet, const Figure& f);
    Region region_of(const Figure& f) const;

    std::string check_work(const Figure& f, const raster::WorkCount& start) const;
    std::string check_box(const Figure& f, const Box& box) const;
    std::string check_outside(const Region& region) const;
    std::string check_pixels(const Figure& f, const Box& box, const Region& region) const;
    std::string check_rectangles(const Figure& f, const Region& region) const;
    std::string check_ellipse(const Figure& f, const Region& region) const;
    std::string check_line(const Figure& f, const Region& region) const;
    std::string check_translation(const Figure& f, int32_t dx, int32_t dy);

    int32_t w_, h_;
    Raster main_;
    std::vector<Pixel> before_;
    std::vector<Pixel> untouched_row_;
    Sheet alone_;  // the figure alone
    Sheet moved_;  // the figure moved by the shift
};

Region Checker::region_of(const Figure& f) const {
    Bounds b = figure_bounds(f);
    Region r{int32_t(std::clamp<int64_t>(b.left, 0, w_)),
             int32_t(std::clamp<int64_t>(b.top, 0, h_)),
             int32_t(std::clamp<int64_t>(b.right, 0, w_)),
             int32_t(std::clamp<int64_t>(b.bottom, 0, h_))};
    if (r.left >= r.right || r.top >= r.bottom) return {};
    return r;
}

void Checker::restart() {
    std::fill(main_.data(), main_.data() + before_.size(), white);
    wipe(alone_);
    wipe(moved_);
}

void Checker::wipe(Sheet& sheet) {
    const Region& d = sheet.dirty;
    for (int32_t y = d.top; y < d.bottom; ++y) {
        std::memset(sheet.raster.data() + int64_t(y) * w_ + d.left, 0,
                    size_t(d.right - d.left) * sizeof(Pixel));
    }
    sheet.dirty = {};
}

Box Checker::draw_alone(Sheet& sheet, const Figure& f) {
    wipe(sheet);
    sheet.dirty = region_of(f);
    return draw(sheet.raster, f);
}

std::string Checker::draw_and_check(const Figure& f, int32_t shift_x, int32_t shift_y) {
    std::copy(main_.data(), main_.data() + before_.size(), before_.begin());
    raster::WorkCount start = main_.work();
    Box box = draw(main_, f);
    Box alone = draw_alone(alone_, f);
    Region region = region_of(f);
    std::string finding = check_work(f, start);
    if (finding.empty()) finding = check_box(f, box);
    if (finding.empty() && (alone.left != box.left || alone.top != box.top ||
                            alone.right != box.right || alone.bottom != box.bottom)) {
        finding = "returns " + describe(alone) + " on another surface but " + describe(box);
    }
    if (finding.empty()) finding = check_outside(region);
    if (finding.empty()) finding = check_pixels(f, box, region);
    if (finding.empty()) {
        if (f.kind == Kind::FillRect || f.kind == Kind::Rectangle) {
            finding = check_rectangles(f, region);
        }
        if (f.kind == Kind::Ellipse) finding = check_ellipse(f, region);
        if (f.kind == Kind::LineTo) finding = check_line(f, region);
    }
    if (finding.empty()) finding = check_translation(f, shift_x, shift_y);
    return finding.empty() ? finding
                           : describe(f) + " on " + std::to_string(w_) + "x" + std::to_string(h_) +
                                 ": " + finding;
}

// A figure visits each visible row once and draws at most three spans on it (outline, inside,
// outline); a line sets one pixel per visible step along its longer axis. An ellipse works out
// its runs, by walking its quadrant or row by row, with a few walk steps or square roots for
// each row its box crosses on the surface and the one above and below, however large the box.
std::string Checker::check_work(const Figure& f, const raster::WorkCount& start) const {
    const raster::WorkCount& now = main_.work();
    uint64_t rows = now.rows - start.rows;
    uint64_t spans = now.spans - start.spans;
    uint64_t solving = now.walk_steps - start.walk_steps + now.square_roots - start.square_roots;
    uint64_t h = uint64_t(h_);
    uint64_t span_limit = f.kind == Kind::FillRect ? h
                          : f.kind == Kind::LineTo ? uint64_t(std::max(w_, h_))
                                                   : 3 * h;
    // The rows the box crosses, whether or not its columns reach the surface.
    Bounds b = figure_bounds(f);
    auto crossed =
        uint64_t(std::clamp<int64_t>(b.bottom, 0, h_) - std::clamp<int64_t>(b.top, 0, h_));
    uint64_t solving_limit = f.kind == Kind::Ellipse ? 32 * (crossed + 2) : 0;
    if (rows <= h && spans <= span_limit && solving <= solving_limit) return {};
    return "counted " + std::to_string(rows) + " rows, " + std::to_string(spans) + " spans and " +
           std::to_string(solving) + " walk steps and square roots, more than " +
           std::to_string(h) + ", " + std::to_string(span_limit) + " and " +
           std::to_string(solving_limit);
}

std::string Checker::check_box(const Figure& f, const Box& box) const {
    if (box.empty()) return {};
    Bounds b = figure_bounds(f);
    bool in_surface = box.left >= 0 && box.top >= 0 && box.right <= w_ && box.bottom <= h_;
    bool in_figure =
        box.left >= b.left && box.top >= b.top && box.right <= b.right && box.bottom <= b.bottom;
    if (in_surface && in_figure) return {};
    return "returned box " + describe(box) + " reaches outside " +
           (in_surface ? "the figure" : "the surface");
}

// Outside the figure's own box the surface keeps its pixels and the figure alone draws none.
std::string Checker::check_outside(const Region& region) const {
    for (int32_t y = 0; y < h_; ++y) {
        bool crossed = y >= region.top && y < region.bottom;
        struct Run {
            int32_t first, last;
        };
        Run runs[2] = {{0, crossed ? region.left : w_}, {crossed ? region.right : w_, w_}};
        for (const Run& run : runs) {
            auto count = size_t(run.last - run.first);
            size_t i =
                first_difference(row(main_, y) + run.first, before_row(y) + run.first, count);
            if (i < count) return "changed pixel " + at(run.first + int64_t(i), y) + " beyond it";
            i = first_difference(row(alone_.raster, y) + run.first, untouched_row_.data(), count);
            if (i < count) return "drew pixel " + at(run.first + int64_t(i), y) + " beyond it";
        }
    }
    return {};
}

// Outside the returned box nothing changes; inside it, only the figure's own pixels do.
std::string Checker::check_pixels(const Figure& f, const Box& box, const Region& region) const {
    bool two_colours = f.kind == Kind::Rectangle || f.kind == Kind::Ellipse;
    Pixel own = f.kind == Kind::FillRect ? f.brush : f.pen;
    for (int32_t y = region.top; y < region.bottom; ++y) {
        const Pixel* alone = row(alone_.raster, y);
        const Pixel* now = row(main_, y);
        const Pixel* was = before_row(y);
        for (int32_t x = region.left; x < region.right; ++x) {
            if (alone[x] == untouched) {
                if (now[x] != was[x]) return "changed pixel " + at(x, y) + " it does not cover";
                continue;
            }
            if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) {
                return "drew pixel " + at(x, y) + " outside its box " + describe(box);
            }
            if (alone[x] != own && !(two_colours && alone[x] == f.brush)) {
                return "drew pixel " + at(x, y) + " in a colour not its own";
            }
            if (now[x] != alone[x]) return "drew pixel " + at(x, y) + " unlike on another surface";
        }
    }
    return {};
}

// FillRect fills its box with the brush; Rectangle puts the pen on the box's outermost ring.
std::string Checker::check_rectangles(const Figure& f, const Region& region) const {
    Bounds b = figure_bounds(f);
    for (int32_t y = region.top; y < region.bottom; ++y) {
        for (int32_t x = region.left; x < region.right; ++x) {
            bool ring = x == b.left || x == b.right - 1 || y == b.top || y == b.bottom - 1;
            Pixel expected = f.kind == Kind::Rectangle && ring ? f.pen : f.brush;
            if (drawn(x, y) != expected) return "pixel " + at(x, y) + " is wrong";
        }
    }
    return {};
}

// An ellipse covers one run on each row and is symmetric about both axes of its box.
std::string Checker::check_ellipse(const Figure& f, const Region& region) const {
    Bounds b = figure_bounds(f);
    for (int32_t y = region.top; y < region.bottom; ++y) {
        int runs = 0;
        for (int32_t x = region.left; x < region.right; ++x) {
            Pixel p = drawn(x, y);
            if (p == untouched) continue;
            if (x == region.left || drawn(x - 1, y) == untouched) ++runs;
            if (runs > 1) return "row " + std::to_string(y) + " has more than one run";
            int64_t mirror_x = b.left + b.right - 1 - x;
            int64_t mirror_y = b.top + b.bottom - 1 - y;
            if (on_surface(mirror_x, y) && drawn(mirror_x, y) != p) {
                return "pixel " + at(x, y) + " differs from its mirror " + at(mirror_x, y);
            }
            if (on_surface(x, mirror_y) && drawn(x, mirror_y) != p) {
                return "pixel " + at(x, y) + " differs from its mirror " + at(x, mirror_y);
            }
        }
    }
    return {};
}

// Step i of a line with n steps along its longer axis may take, on the shorter axis, any
// offset within half a pixel of d * i / n: one pixel per step, every step on the surface
// drawn, the end point left out.
std::string Checker::check_line(const Figure& f, const Region& region) const {
    int64_t dx = int64_t(f.x2) - f.x1, dy = int64_t(f.y2) - f.y1;
    bool x_major = std::abs(dx) > std::abs(dy);
    int64_t n = std::max(std::abs(dx), std::abs(dy));
    int64_t major0 = x_major ? f.x1 : f.y1, minor0 = x_major ? f.y1 : f.x1;
    int64_t d = x_major ? dy : dx;
    int64_t step = (x_major ? dx : dy) > 0 ? 1 : -1;
    int32_t major_limit = x_major ? w_ : h_, minor_limit = x_major ? h_ : w_;
    std::vector<int> per_step(size_t(major_limit), 0);
    for (int32_t y = region.top; y < region.bottom; ++y) {
        for (int32_t x = region.left; x < region.right; ++x) {
            if (drawn(x, y) == untouched) continue;
            if (n == 0) return "a line of no length drew " + at(x, y);
            int64_t major = x_major ? x : y, minor = x_major ? y : x;
            int64_t i = (major - major0) * step;
            Int128 error = Int128(2) * (minor - minor0) * n - Int128(2) * d * i;
            if (i < 0 || i >= n || error > n || -error > n) {
                return "pixel " + at(x, y) + " is off the line";
            }
            if (++per_step[size_t(major)] > 1) return "pixel " + at(x, y) + " doubles a step";
        }
    }
    for (int64_t major = 0; n != 0 && major < major_limit; ++major) {
        int64_t i = (major - major0) * step;
        if (i < 0 || i >= n || per_step[size_t(major)] != 0) continue;
        Int128 lowest = -floor_div(-(Int128(2) * d * i - n), Int128(2) * n);
        Int128 highest = floor_div(Int128(2) * d * i + n, Int128(2) * n);
        if (minor0 + lowest >= 0 && minor0 + highest < minor_limit) {
            return "step " + std::to_string(i) + " at " + std::to_string(major) +
                   " is on the surface but not drawn";
        }
    }
    return {};
}

// Moving a figure moves its pixels: clipping and extreme coordinates change nothing else.
std::string Checker::check_translation(const Figure& f, int32_t dx, int32_t dy) {
    std::optional<Figure> g = shifted(f, dx, dy);
    if (!g || (dx == 0 && dy == 0)) return {};
    draw_alone(moved_, *g);
    int32_t first = std::max(0, -dx), last = std::min(w_, w_ - dx);
    for (int32_t y = std::max(0, -dy); y < std::min(h_, h_ - dy) && first < last; ++y) {
        auto count = size_t(last - first);
        size_t i = first_difference(row(alone_.raster, y) + first,
                                    row(moved_.raster, y + dy) + first + dx, count);
        if (i < count) {
            int64_t x = first + int64_t(i);
            return "moved by " + at(dx, dy) + " it draws pixel " + at(x + dx, y + dy) +
                   " unlike pixel " + at(x, y);
        }
    }
    return {};
}

}  // namespace

Outcome run_and_check(const uint8_t* data, size_t size) {
    Outcome outcome;
    std::optional<Input> input = decode(data, size);
    if (!input) return outcome;
    // Surfaces are kept between inputs of one size: making them took most of the fuzzer's time.
    static std::unique_ptr<Checker> kept;
    if (kept && kept->fits(input->width, input->height)) {
        kept->restart();
    } else {
        kept = std::make_unique<Checker>(input->width, input->height);
    }
    Checker& checker = *kept;
    Pixel pen = raster::pixel_from_bgr(0x000000), brush = white;
    int32_t pen_x = 0, pen_y = 0;
    for (const Op& op : input->ops) {
        const auto& a = op.args;
        switch (op.kind) {
            case Kind::Pen:
                pen = raster::pixel_from_bgr(uint32_t(a[0]));
                break;
            case Kind::Brush:
                brush = raster::pixel_from_bgr(uint32_t(a[0]));
                break;
            case Kind::MoveTo:
                pen_x = a[0], pen_y = a[1];
                break;
            default:
                break;
        }
        if (op.kind == Kind::Pen || op.kind == Kind::Brush || op.kind == Kind::MoveTo) {
            ++outcome.state_changes;
            continue;
        }
        Figure f{op.kind, a[0], a[1], a[2], a[3], pen, brush};
        if (op.kind == Kind::LineTo) {
            f = {op.kind, pen_x, pen_y, a[0], a[1], pen, brush};
            pen_x = a[0], pen_y = a[1];
        }
        ++outcome.drawings;
        outcome.finding = checker.draw_and_check(f, op.shift_x, op.shift_y);
        if (!outcome.finding.empty()) return outcome;
    }
    return outcome;
}

}  // namespace raster_fuzz
