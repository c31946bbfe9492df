#include "raster/ellipse_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "raster/wide_int.h"

#ifndef KRESLENIE_TEST_DATA_DIR
#define KRESLENIE_TEST_DATA_DIR "tests/data"
#endif

namespace raster {

// Reaches the walk's landing column and the exact search, which row() only shows through runs.
class EllipseRowsProbe {
public:
    static int64_t landing_x(const EllipseRows& e, int64_t n) { return e.landing_x(n); }
    static int64_t search_x(const EllipseRows& e, int64_t n) { return e.search_x(n); }
    static uint64_t isqrt(uint64_t n) { return EllipseRows::isqrt(n); }
};

namespace {

constexpr uint32_t largest_side = std::numeric_limits<uint32_t>::max();

// The quadrant walk as the reference is described, in 128-bit integers. Every addition is
// checked, so a box beyond its range fails the test instead of wrapping silently.
class QuadrantWalk {
public:
    QuadrantWalk(uint32_t width, uint32_t height) : QuadrantWalk(width - 1, height - 1, 0) {
        xr_ = a_;
        yu_ = yd_ - b1_;
        dx_ = 4 * (1 - a_) * b_ * b_;
        dy_ = 4 * (b1_ + 1) * a_ * a_;
        err_ = dx_ + dy_ + b1_ * a_ * a_;
    }

    // The state the walk has when it lands on the n-th row out from the middle at column xl.
    QuadrantWalk(uint32_t width, uint32_t height, int64_t n, int64_t xl)
        : QuadrantWalk(width - 1, height - 1, n) {
        xl_ = xl;
        xr_ = a_ - xl;
        yu_ = yd_ - b1_ - 2 * n;
        const Int128 x = xr_ - xl_;
        const Int128 y = b1_ + 2 * n;
        dx_ = 4 * b_ * b_ * (1 - x);
        dy_ = 4 * a_ * a_ * (y + 1);
        // err = b²(X-2)² + a²(Y+2)² - a²b²: the terms reach 2^128, the sum on the walk does not.
        const UInt128 sq = static_cast<UInt128>(b_ * b_);
        const UInt128 sum =
            sq * static_cast<UInt128>((x - 2) * (x - 2)) +
            static_cast<UInt128>(a_ * a_) * static_cast<UInt128>((y + 2) * (y + 2) - b_ * b_);
        err_ = static_cast<Int128>(sum);
    }

    // Takes at most max_steps steps; landed(yd, yu, xl, xr) is told each row's first landing
    // and stops the walk by returning false.
    template <class Landed>
    void run(int64_t max_steps, Landed landed) {
        for (int64_t step = 0; step < max_steps && !finished(); ++step) {
            if (yd_ > last_row_) {
                last_row_ = yd_;
                if (!landed(static_cast<int64_t>(yd_), static_cast<int64_t>(yu_),
                            static_cast<int64_t>(xl_), static_cast<int64_t>(xr_))) {
                    return;
                }
            }
            const Int128 e2 = add(err_, err_);
            if (e2 <= dy_) {
                ++yd_;
                --yu_;
                dy_ = add(dy_, 8 * a_ * a_);
                err_ = add(err_, dy_);
            }
            if (e2 >= dx_) {
                ++xl_;
                --xr_;
                dx_ = add(dx_, 8 * b_ * b_);
                err_ = add(err_, dx_);
            }
        }
    }

    bool finished() const { return xl_ > xr_; }
    bool overflowed() const { return overflowed_; }

private:
    QuadrantWalk(Int128 a, Int128 b, int64_t n)
        : a_(a), b_(b), b1_(b % 2), yd_((b + 1) / 2 + n), last_row_(yd_ - 1) {}

    Int128 add(Int128 x, Int128 y) {
        Int128 sum = 0;
        overflowed_ = add_overflows(x, y, sum) || overflowed_;
        return sum;
    }

    Int128 a_, b_, b1_;
    Int128 xl_ = 0, xr_ = 0, yd_, yu_ = 0;
    Int128 dx_ = 0, dy_ = 0, err_ = 0;
    Int128 last_row_;
    bool overflowed_ = false;
};

// Rows the walk never lands on get the centre column, or the two centre columns.
RowRun centre_run(uint32_t width) {
    const int64_t a = int64_t{width} - 1;
    return {a / 2, a - a / 2};
}

// Every row's run as the walk leaves it; rows it never lands on stay empty.
std::vector<RowRun> walked_rows(uint32_t width, uint32_t height) {
    std::vector<RowRun> rows(height);
    QuadrantWalk walk(width, height);
    walk.run(std::numeric_limits<int64_t>::max(),
             [&](int64_t yd, int64_t yu, int64_t xl, int64_t xr) {
                 rows[yd] = rows[yu] = {xl, xr};
                 return true;
             });
    if (walk.overflowed()) ADD_FAILURE() << "the walk overflows on box " << width << "x" << height;
    return rows;
}

RowRun or_centre(RowRun walked, uint32_t width) {
    return walked.empty() ? centre_run(width) : walked;
}

std::string text(RowRun r) {
    return r.empty() ? "-" : std::to_string(r.first) + "-" + std::to_string(r.last);
}

testing::AssertionResult row_is(const EllipseRows& e, uint32_t w, uint32_t h, int64_t y,
                                RowRun want, const char* source = "the walk") {
    const RowRun got = e.row(static_cast<uint32_t>(y));
    if (got.first == want.first && got.last == want.last) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "box " << w << "x" << h << " row " << y << ": got "
                                       << text(got) << ", " << source << " gives " << text(want);
}

// Middle-distance n of row y, as the walk counts rows out from the middle.
int64_t distance_of_row(uint32_t height, int64_t y) {
    const int64_t b = int64_t{height} - 1;
    return (std::abs(2 * y - b) - b % 2) / 2;
}

TEST(EllipseRows, EmptyAndThinBoxes) {
    struct Case {
        uint32_t w, h;
    };
    const Case cases[] = {{0, 0},
                          {0, 7},
                          {7, 0},
                          {0, largest_side},
                          {largest_side, 0},
                          {1, 1},
                          {1, 2},
                          {2, 2},
                          {2, 9},
                          {9, 2},
                          {1, 40},
                          {40, 1},
                          {1, largest_side},
                          {largest_side, 1},
                          {2, largest_side},
                          {largest_side, 2}};
    for (const Case& c : cases) {
        const EllipseRows e(c.w, c.h);
        const RowRun want = (c.w == 0 || c.h == 0) ? RowRun{} : RowRun{0, int64_t{c.w} - 1};
        for (const int64_t y : {int64_t{0}, int64_t{c.h} / 2, int64_t{c.h} - 1}) {
            if (y >= 0) {
                EXPECT_TRUE(row_is(e, c.w, c.h, y, want, "a filled or empty box"));
            }
        }
    }
}

// Doubles round k² - 1 up to k² once k passes 2^26.5; the root must still be exact there.
TEST(EllipseRows, SquareRootIsExactAroundSquares) {
    std::mt19937_64 rng(5);
    std::vector<uint64_t> roots = {1,
                                   2,
                                   3,
                                   1u << 26,
                                   94'906'265,
                                   94'906'266,
                                   3'037'000'499,
                                   (1ull << 32) - 2,
                                   (1ull << 32) - 1};
    for (int i = 0; i < 200; ++i) roots.push_back((rng() >> 32) | (1ull << 27));
    EXPECT_EQ(EllipseRowsProbe::isqrt(0), 0u);
    for (const uint64_t k : roots) {
        EXPECT_EQ(EllipseRowsProbe::isqrt(k * k - 1), k - 1) << k << "² - 1";
        EXPECT_EQ(EllipseRowsProbe::isqrt(k * k), k) << k << "²";
        EXPECT_EQ(EllipseRowsProbe::isqrt(k * k + 2 * k), k) << k << "² + 2k";
    }
    EXPECT_EQ(EllipseRowsProbe::isqrt(std::numeric_limits<uint64_t>::max()), (1ull << 32) - 1);
}

// Gives check(w, h, rows the walk leaves, the per-row rule) every box from 3 x 3 up to
// last_side x last_side, until ten boxes have failed; check says whether its box passed.
template <class Check>
void for_every_small_box(uint32_t last_side, Check check) {
    int failed_boxes = 0;
    for (uint32_t w = 3; w <= last_side && failed_boxes < 10; ++w) {
        for (uint32_t h = 3; h <= last_side && failed_boxes < 10; ++h) {
            if (!check(w, h, walked_rows(w, h), EllipseRows(w, h))) ++failed_boxes;
        }
    }
}

TEST(EllipseRows, EveryRowOfSmallBoxesFollowsTheWalk) {
    for_every_small_box(
        300, [](uint32_t w, uint32_t h, const std::vector<RowRun>& rows, const EllipseRows& e) {
            for (uint32_t y = 0; y < h; ++y) {
                const testing::AssertionResult same = row_is(e, w, h, y, or_centre(rows[y], w));
                if (!same) {
                    ADD_FAILURE() << same.message();
                    return false;
                }
            }
            return true;
        });
}

// The search is the fallback of the per-row rule; check it alone on every row, reached or not.
TEST(EllipseRows, SearchAloneFollowsTheWalk) {
    for_every_small_box(
        150, [](uint32_t w, uint32_t h, const std::vector<RowRun>& rows, const EllipseRows& e) {
            bool passed = true;
            for (uint32_t y = 0; y <= (h - 1) / 2; ++y) {
                const int64_t n = distance_of_row(h, y);
                const int64_t walked = rows[y].empty() ? -1 : rows[y].last - rows[y].first;
                const int64_t searched = EllipseRowsProbe::search_x(e, n);
                // Any negative X means the row is never reached.
                if (walked < 0 ? searched < 0 : searched == walked) continue;
                ADD_FAILURE() << "box " << w << "x" << h << " row " << y << ": search gives X "
                              << searched << ", the walk " << walked;
                passed = false;
            }
            return passed;
        });
}

TEST(EllipseRows, MatchesReferenceSpans) {
    const std::string path = std::string(KRESLENIE_TEST_DATA_DIR) + "/reference/ellipse-spans.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot read " << path;
    int boxes = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        uint32_t w = 0, h = 0;
        char colon = 0;
        ASSERT_TRUE(fields >> w >> h >> colon && colon == ':') << line;
        const EllipseRows e(w, h);
        std::string span;
        int64_t y = 0;
        for (; fields >> span; ++y) {
            RowRun want;
            if (span != "-") {
                const size_t dash = span.find('-');
                want = {std::stoll(span.substr(0, dash)), std::stoll(span.substr(dash + 1))};
            }
            ASSERT_LT(y, int64_t{h}) << line;
            EXPECT_TRUE(row_is(e, w, h, y, want, "the reference"));
        }
        EXPECT_EQ(y, int64_t{h}) << "rows listed for box " << w << "x" << h;
        ++boxes;
    }
    EXPECT_GT(boxes, 0) << path;
}

// Rows around the middle, the top and bottom, the slope -1 point and the walk's last row.
std::vector<int64_t> window_rows(uint32_t height, int64_t last_walked_row, double slope_row,
                                 std::mt19937& rng) {
    const int64_t h = height;
    constexpr int64_t half_window = 200;
    std::vector<int64_t> centres = {
        0, h - 1, h / 2, last_walked_row, h - 1 - last_walked_row, static_cast<int64_t>(slope_row)};
    for (int i = 0; i < 4; ++i)
        centres.push_back(std::uniform_int_distribution<int64_t>(0, h - 1)(rng));
    std::vector<int64_t> rows;
    for (const int64_t c : centres) {
        for (int64_t y = std::max<int64_t>(0, c - half_window);
             y <= std::min(h - 1, c + half_window); ++y) {
            rows.push_back(y);
        }
    }
    return rows;
}

// Row of the slope -1 point of the ellipse, counted from the top.
double slope_row_of(uint32_t width, uint32_t height) {
    const double a = width - 1.0, b = height - 1.0;
    return b / 2 - b * b / (2 * std::sqrt(a * a + b * b));
}

TEST(EllipseRows, RandomBoxesUpToAMillionFollowTheWalk) {
    struct Family {
        uint32_t max_w, max_h;
        int boxes;
    };
    const Family families[] = {{1'000'000, 1'000'000, 32},
                               {120, 1'000'000, 32},
                               {1'000'000, 120, 16},
                               {5'000, 1'000'000, 16}};
    std::mt19937 rng(20240611);
    for (const Family& f : families) {
        for (int i = 0; i < f.boxes; ++i) {
            const uint32_t w = std::uniform_int_distribution<uint32_t>(3, f.max_w)(rng);
            const uint32_t h = std::uniform_int_distribution<uint32_t>(3, f.max_h)(rng);
            const std::vector<RowRun> rows = walked_rows(w, h);
            // The walk's last row, counted from the top: the first it landed on.
            int64_t last = 0;
            while (rows[last].empty()) ++last;
            const EllipseRows e(w, h);
            for (const int64_t y : window_rows(h, last, slope_row_of(w, h), rng)) {
                ASSERT_TRUE(row_is(e, w, h, y, or_centre(rows[y], w)));
            }
        }
    }
}

// Boxes near the limit are too large for a whole walk. Their middle rows come from the walk
// itself; elsewhere the walk resumes from the row the box reports, checked by the search first.
class LimitBox {
public:
    LimitBox(uint32_t w, uint32_t h) : w_(w), h_(h), e_(w, h) {}

    void check_middle_rows(int64_t steps) {
        QuadrantWalk walk(w_, h_);
        walk.run(steps, [&](int64_t yd, int64_t yu, int64_t xl, int64_t xr) {
            expect(yd, yu, xl, xr);
            return true;
        });
        EXPECT_FALSE(walk.overflowed()) << "box " << w_ << "x" << h_;
    }

    // Resumes at distance n and follows the walk for `rows` rows or until it ends. The first
    // rows are also asked of the search, which does not rely on neighbouring rows.
    void check_from(int64_t n, int64_t rows, int64_t max_steps) {
        const int64_t max_distance = (int64_t{h_} - 1) / 2;
        for (int64_t k = n; k <= std::min(n + 24, max_distance); ++k) {
            const int64_t landing = EllipseRowsProbe::landing_x(e_, k);
            const int64_t searched = EllipseRowsProbe::search_x(e_, k);
            EXPECT_TRUE(landing < 0 ? searched < 0 : searched == landing)
                << "box " << w_ << "x" << h_ << " distance " << k << ": landing X " << landing
                << ", search " << searched;
        }
        const int64_t x = EllipseRowsProbe::landing_x(e_, n);
        ASSERT_GE(x, 0) << "box " << w_ << "x" << h_ << " distance " << n;
        const int64_t a = int64_t{w_} - 1;
        QuadrantWalk walk(w_, h_, n, (a - x) / 2);
        int64_t last_distance = n;
        walk.run(max_steps, [&](int64_t yd, int64_t yu, int64_t xl, int64_t xr) {
            expect(yd, yu, xl, xr);
            last_distance = distance_of_row(h_, yd);
            return last_distance < n + rows;
        });
        EXPECT_FALSE(walk.overflowed()) << "box " << w_ << "x" << h_;
        // Where the walk ended, the box must call the next row unreached.
        if (walk.finished() && last_distance < max_distance) {
            EXPECT_LT(EllipseRowsProbe::landing_x(e_, last_distance + 1), 0)
                << "box " << w_ << "x" << h_ << " walk ends after distance " << last_distance;
        }
    }

    // The farthest distance from the middle the walk reaches, by bisection on the landing X.
    int64_t last_reached() const {
        int64_t lo = 0, hi = (int64_t{h_} - 1) / 2;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo + 1) / 2;
            if (EllipseRowsProbe::landing_x(e_, mid) >= 0) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        return lo;
    }

private:
    void expect(int64_t yd, int64_t yu, int64_t xl, int64_t xr) {
        EXPECT_TRUE(row_is(e_, w_, h_, yd, {xl, xr}));
        EXPECT_TRUE(row_is(e_, w_, h_, yu, {xl, xr}));
    }

    uint32_t w_, h_;
    EllipseRows e_;
};

TEST(EllipseRows, BoxesNearTheLimitFollowTheWalkInWindows) {
    struct Box {
        uint32_t w, h;
    };
    std::vector<Box> boxes = {{largest_side, largest_side},
                              {largest_side - 1, largest_side},
                              {largest_side, largest_side - 1},
                              {largest_side - 1, largest_side - 1},
                              {3, largest_side},
                              {4, largest_side},
                              {99, largest_side},
                              {100, largest_side},
                              {65'536, largest_side},
                              {largest_side, 3},
                              {largest_side, 4},
                              {largest_side, 1'000}};
    std::mt19937 rng(977);
    std::uniform_int_distribution<uint32_t> near(largest_side - (1u << 24), largest_side);
    std::uniform_int_distribution<uint32_t> large(1u << 31, largest_side);
    for (int i = 0; i < 3; ++i) boxes.push_back({near(rng), near(rng)});
    for (int i = 0; i < 3; ++i) boxes.push_back({large(rng), large(rng)});
    constexpr int64_t window = 1000;
    constexpr int64_t step_limit = 3'000'000;
    for (const Box& box : boxes) {
        LimitBox check(box.w, box.h);
        check.check_middle_rows(100'000);
        const int64_t last = check.last_reached();
        const auto slope = static_cast<int64_t>(box.h / 2 - slope_row_of(box.w, box.h));
        const int64_t random = std::uniform_int_distribution<int64_t>(0, last)(rng);
        for (const int64_t n : {slope - window / 2, random, last - window}) {
            check.check_from(std::clamp<int64_t>(n, 0, last), window, step_limit);
        }
    }
}

// The drawing walks boxes up to EllipseWalk::max_side itself; it must agree with the per-row
// solution on every row, including the ones the walk never lands on.
void expect_walk_matches_rows(EllipseWalk& walk, uint32_t w, uint32_t h,
                              std::vector<uint32_t> rows) {
    walk.walk(w, h);
    const EllipseRows e(w, h);
    for (const uint32_t y : rows) {
        const RowRun expected = e.row(y);
        const RowRun got = walk.row(y);
        ASSERT_TRUE(got.first == expected.first && got.last == expected.last)
            << "box " << w << "x" << h << " row " << y << ": walk " << text(got) << ", rows "
            << text(expected);
    }
}

TEST(EllipseWalk, EveryRowOfSmallBoxesMatchesTheRows) {
    EllipseWalk walk;
    for (uint32_t w = 1; w <= 160; ++w) {
        for (uint32_t h = 1; h <= 160; ++h) {
            std::vector<uint32_t> rows(h);
            for (uint32_t y = 0; y < h; ++y) rows[y] = y;
            expect_walk_matches_rows(walk, w, h, rows);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(EllipseWalk, RandomBoxesUpToItsLimitMatchTheRows) {
    EllipseWalk walk;
    std::mt19937 rng(4099);
    std::uniform_int_distribution<uint32_t> side(1, EllipseWalk::max_side);
    for (int i = 0; i < 60; ++i) {
        const uint32_t w = i == 0 ? EllipseWalk::max_side : side(rng);
        const uint32_t h = i == 0 ? EllipseWalk::max_side : side(rng);
        std::vector<uint32_t> rows;
        // Both ends, where thin runs and unreached rows are, the middle, and a random spread.
        for (uint32_t y = 0; y < std::min(h, 40u); ++y) rows.push_back(y);
        for (uint32_t y = h > 40 ? h - 40 : 0; y < h; ++y) rows.push_back(y);
        for (uint32_t k = 0; k < 200; ++k) rows.push_back(uint32_t(uint64_t(h) * k / 200));
        expect_walk_matches_rows(walk, w, h, rows);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace raster
