#include "raster/ellipse_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/wide_int.h"

// The walk is tracked by its doubled distance X = xr - xl from the centre column and by
// Y = |2y - b|. On the n-th row out from the middle, Y = b1 + 2n. The walk steps down at
// (X, Y) when b²(X-2)² + a²(Y+1)² <= a²b² - a² and left when b²(X-1)² + a²(Y+2)² >= a²b² - b²
// (its own two tests on e2, with err = b²(X-2)² + a²(Y+2)² - a²b²). On row n it therefore moves
// left down to the largest X it steps down from (alpha), and lands on row n+1 at
//     X' = max(beta, min(X, alpha) - 2),   beta = (smallest X it steps left from) - 2.
// A row is reached when its X is not negative; X never exceeds a. docs/ellipse-rows.md derives
// this and the rest of the per-row rule step by step and lists the tests that check it.

namespace raster {
namespace {

// Rows back from the asked one that the per-row rule may look at before it searches.
constexpr int64_t max_back = 3;

UInt128 distance(int64_t x, int64_t centre) {
    return static_cast<UInt128>(x >= centre ? x - centre : centre - x);
}

// The walk's X on the next row, from its X on this row and this row's alpha and beta.
int64_t advance(int64_t x, int64_t alpha, int64_t beta) {
    return std::max(beta, std::min(x, alpha) - 2);
}

}  // namespace

// Exact floor of the square root; the double estimate is off by at most one either way.
uint64_t EllipseRows::isqrt(uint64_t n) {
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (static_cast<UInt128>(r) * r > n) --r;
    while (static_cast<UInt128>(r + 1) * (r + 1) <= n) ++r;
    return r;
}

EllipseRows::EllipseRows(uint32_t width, uint32_t height) : width_(width), height_(height) {
    if (width <= 2 || height <= 2) return;
    a_ = int64_t{width} - 1;
    b_ = int64_t{height} - 1;
    p_ = a_ & 1;
    b1_ = b_ & 1;
    aa_ = static_cast<uint64_t>(a_) * static_cast<uint64_t>(a_);
    bb_ = static_cast<uint64_t>(b_) * static_cast<uint64_t>(b_);
}

RowRun EllipseRows::row(uint32_t y) const {
    if (y >= height_ || width_ == 0) return {};
    if (width_ <= 2 || height_ <= 2) return {0, int64_t{width_} - 1};
    const int64_t n = (std::abs(2 * int64_t{y} - b_) - b1_) / 2;
    // Rows the walk never reaches keep the centre column, or the two centre columns.
    const int64_t x = std::max(landing_x(n), p_);
    const int64_t first = (a_ - x) / 2;
    return {first, a_ - first};
}

// X on row n lies between beta of row n-1 and a; pushing that range through a few rows from
// further back settles it: one or two rows back do for every reached row seen so far.
int64_t EllipseRows::landing_x(int64_t n) const {
    if (n == 0) return a_;
    int64_t alphas[max_back];
    int64_t betas[max_back + 1];
    betas[0] = beta(n - 1);
    const int64_t back_limit = std::min(max_back, n);
    for (int64_t back = 1; back <= back_limit; ++back) {
        alphas[back - 1] = alpha(n - back);
        int64_t lo = a_;
        if (back < n) {
            betas[back] = beta(n - back - 1);
            lo = betas[back];
        }
        int64_t hi = a_;
        for (int64_t k = back - 1; k >= 0; --k) {
            lo = advance(lo, alphas[k], betas[k]);
            hi = advance(hi, alphas[k], betas[k]);
        }
        if (lo == hi || hi < 0) return hi;
    }
    return search_x(n);
}

// Largest X of the walk's parity from which it steps down off row n; p - 4 if none.
int64_t EllipseRows::alpha(int64_t n) const {
    const int64_t y = row_y(n);
    const Int128 k = static_cast<Int128>(bb_) - static_cast<Int128>(y + 1) * (y + 1) - 1;
    if (k < 0) return p_ - 4;
    // Stepping down is |X - 2| <= s; k < b² keeps the quotient below a².
    const auto s = static_cast<int64_t>(counted_isqrt(
        static_cast<uint64_t>(static_cast<UInt128>(aa_) * static_cast<UInt128>(k) / bb_)));
    const int64_t largest = s + 2 - ((s + 2 - p_) & 1);
    return largest < 2 - s ? p_ - 4 : largest;
}

// Smallest X of the walk's parity from which it steps left on row n, less 2; never above a.
int64_t EllipseRows::beta(int64_t n) const {
    const int64_t y = row_y(n);
    const Int128 k = static_cast<Int128>(bb_) - static_cast<Int128>(y + 2) * (y + 2);
    int64_t smallest = p_;
    if (k > 0) {
        // Not stepping left is (X - 1)² + 1 <= q, that is |X - 1| <= isqrt(q - 1).
        const UInt128 q = (static_cast<UInt128>(aa_) * static_cast<UInt128>(k) - 1) / bb_;
        if (q >= 1) {
            const auto u = static_cast<int64_t>(counted_isqrt(static_cast<uint64_t>(q - 1)));
            smallest = (p_ == 0 && u == 0) ? 0 : u + 2 + ((u + 2 - p_) & 1);
        }
    }
    return smallest - 2;
}

bool EllipseRows::steps_down(int64_t x, int64_t y) const {
    const Int128 k = static_cast<Int128>(bb_) - static_cast<Int128>(y + 1) * (y + 1) - 1;
    const UInt128 d = distance(x, 2);
    // Past |X - 2| > a the left side alone exceeds a²b²; the guard keeps products below 2^128.
    if (k < 0 || d > static_cast<UInt128>(a_)) return false;
    return static_cast<UInt128>(bb_) * (d * d) <=
           static_cast<UInt128>(aa_) * static_cast<UInt128>(k);
}

bool EllipseRows::steps_left(int64_t x, int64_t y) const {
    const Int128 k = static_cast<Int128>(bb_) - static_cast<Int128>(y + 2) * (y + 2);
    const UInt128 d = distance(x, 1);
    // From |X - 1| >= a on the left side alone reaches a²b²; as above for the products.
    if (k <= 0 || d >= static_cast<UInt128>(a_)) return true;
    return static_cast<UInt128>(bb_) * (d * d + 1) >=
           static_cast<UInt128>(aa_) * static_cast<UInt128>(k);
}

// Exact X on row n without looking only a few rows back: D(n) = X + 2n obeys
// D(n+1) = max(beta(n) + 2n + 2, min(D(n), alpha(n) + 2n)), so whether D(n) >= v depends on
// points of one diagonal X + Y = v + b1 only; bisection over v then finds X.
int64_t EllipseRows::search_x(int64_t n) const {
    if (n == 0) return a_;
    const int64_t base = 2 * n + p_;
    if (!search_reaches(n, base)) return p_ - 2;
    int64_t lo = 0;
    int64_t hi = (a_ - p_) / 2;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo + 1) / 2;
        if (search_reaches(n, base + 2 * mid)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return p_ + 2 * lo;
}

// Whether X(n) + 2n >= v, for v of the walk's parity in [2n + p, a + 2n].
bool EllipseRows::search_reaches(int64_t n, int64_t v) const {
    auto down = [&](int64_t i) { return steps_down(v - 2 * i, row_y(i)); };
    // Last row before n whose point on the diagonal does not step down; down points form an
    // interval along the diagonal, so the ones after it are found by bisection.
    int64_t last = n - 1;
    if (down(n - 1)) {
        int64_t lo = 0;
        int64_t hi = n - 1;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (down(mid)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        last = lo - 1;
    }
    if (last < 0 && v <= a_) return true;
    // Some row j in [jlo, n) must refuse to step left at v - 2j - 2; that quadratic in j is
    // smallest next to its vertex.
    const int64_t jlo = std::max({last, int64_t{0}, (v - 2 - a_) / 2});
    const int64_t jhi = n - 1;
    if (jlo > jhi) return false;
    const Int128 num = static_cast<Int128>(bb_) * (v - 3) - static_cast<Int128>(aa_) * (b1_ + 2);
    const Int128 vertex = floor_div(num, 2 * (static_cast<Int128>(aa_) + bb_));
    for (const Int128 j : {vertex, vertex + 1}) {
        const auto c = static_cast<int64_t>(std::clamp<Int128>(j, jlo, jhi));
        if (!steps_left(v - 2 * c - 2, row_y(c))) return true;
    }
    return false;
}

void EllipseWalk::walk(uint32_t width, uint32_t height) {
    a_ = int64_t{width} - 1;
    const int64_t b = int64_t{height} - 1;
    const int64_t b1 = b & 1;
    // Thin boxes are covered whole; rows the walk never lands on keep the centre column, or
    // the two centre columns.
    const bool thin = width <= 2 || height <= 2;
    first_.assign(size_t(height) + 2, thin ? 0 : (a_ - (a_ & 1)) / 2);
    first_.front() = first_.back() = int64_t{width};
    steps_ = 0;
    if (thin) return;
    int64_t* row = first_.data() + 1;
    const int64_t aa = a_ * a_;
    const int64_t bb = b * b;
    int64_t xl = 0;
    int64_t xr = a_;
    int64_t yd = (b + 1) / 2;
    int64_t yu = yd - b1;
    int64_t dx = 4 * (1 - a_) * bb;
    int64_t dy = 4 * (b1 + 1) * aa;
    int64_t err = dx + dy + b1 * aa;
    // Each row the walk lands on takes the column it lands at: the run is widest there, the
    // walk only moving inwards after.
    row[yd] = row[yu] = 0;
    uint64_t steps = 0;
    while (true) {
        ++steps;
        const int64_t e2 = 2 * err;
        const bool down = e2 <= dy;
        if (down) {
            ++yd;
            --yu;
            dy += 8 * aa;
            err += dy;
        }
        if (e2 >= dx) {
            ++xl;
            --xr;
            dx += 8 * bb;
            err += dx;
        }
        if (xl > xr || yd > b) break;
        if (down) row[yd] = row[yu] = xl;
    }
    steps_ = steps;
}

}  // namespace raster
