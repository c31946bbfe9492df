// The pixel rules of the raster core: edges, clipping, degenerate and far-away figures.
#include "raster/raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

using raster::Box;
using raster::Pixel;
using raster::Raster;

constexpr Pixel paper = 0xff808080;  // a start colour no operation here draws with
// Outline, interior and start colour all differ, so a pixel's value alone tells which part of a
// figure, if any, covered it.
constexpr Pixel pen = 0xff000000;
constexpr Pixel brush = 0xffffffff;

struct Probe {
    int x, y;
    Pixel expected;
};

void expect_pixels(const Raster& r, std::initializer_list<Probe> probes, const char* what) {
    for (const Probe& p : probes) {
        EXPECT_EQ(r.at(p.x, p.y), p.expected) << what << ": pixel (" << p.x << ", " << p.y << ")";
    }
}

// Works only because no figure here is drawn in the paper colour; one that was would pass as
// untouched.
bool untouched(const Raster& r) {
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            if (r.at(x, y) != paper) return false;
        }
    }
    return true;
}

// The right and bottom coordinates are exclusive: with corners 20 and 180 the outline's last
// column and row are 179, and 180 stays paper.
TEST(Raster, RectangleOutlineOnItsFirstAndLastColumnsAndRows) {
    Raster r(220, 220, paper);
    r.rectangle(20, 20, 180, 180, pen, brush);
    expect_pixels(r,
                  {{20, 20, pen},
                   {179, 20, pen},
                   {20, 179, pen},
                   {179, 179, pen},
                   {100, 20, pen},
                   {20, 100, pen},
                   {21, 21, brush},
                   {178, 178, brush},
                   {180, 180, paper},
                   {19, 19, paper},
                   {180, 100, paper}},
                  "Rectangle(20, 20, 180, 180)");
}

TEST(Raster, FillRectLeavesRightAndBottomEdgesOut) {
    Raster r(220, 220, paper);
    Box changed = r.fill_rect(20, 20, 40, 40, brush);
    expect_pixels(r, {{20, 20, brush}, {39, 39, brush}, {40, 39, paper}, {39, 40, paper}},
                  "FillRect(20, 20, 40, 40)");
    // The returned box is half-open like the arguments, so its bottom is 40 although the last row
    // painted is 39.
    EXPECT_EQ(changed.left, 20);
    EXPECT_EQ(changed.bottom, 40);
}

TEST(Raster, LineLeavesItsEndPixelOut) {
    Raster r(220, 220, paper);
    r.line(10, 10, 20, 10, pen);
    for (int x = 10; x < 20; ++x) EXPECT_EQ(r.at(x, 10), pen) << "x = " << x;
    EXPECT_EQ(r.at(20, 10), paper);
    EXPECT_EQ(r.at(9, 10), paper);
}

TEST(Raster, EmptyAndOffSurfaceFiguresDrawNothing) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing: pen and brush are
        // namespace constants and the raster comes in as the argument.
        Box (*draw)(Raster&);
    };
    // Each case must leave both the pixels and the returned box empty. The last line runs from
    // (-10, 5) to (5, -10), so x + y is -5 along it and no pixel of it has both coordinates at 0
    // or above, although its bounding box overlaps the surface.
    const Case cases[] = {
        {"FillRect with swapped corners",
         [](Raster& r) { return r.fill_rect(40, 40, 20, 20, brush); }},
        {"FillRect of width 0", [](Raster& r) { return r.fill_rect(20, 20, 20, 40, brush); }},
        {"Rectangle of height 0",
         [](Raster& r) { return r.rectangle(20, 20, 40, 20, pen, brush); }},
        {"Ellipse of width 0", [](Raster& r) { return r.ellipse(30, 20, 30, 90, pen, brush); }},
        {"line to its start", [](Raster& r) { return r.line(50, 50, 50, 50, pen); }},
        {"Rectangle left of the surface",
         [](Raster& r) { return r.rectangle(-50, 10, 0, 60, pen, brush); }},
        {"Ellipse below the surface",
         [](Raster& r) { return r.ellipse(10, 220, 60, 400, pen, brush); }},
        {"Ellipse at the far corner",
         [](Raster& r) {
             // A 9 x 9 ellipse ending at INT_MAX: arithmetic that steps past the right or bottom
             // edge in 32 bits would overflow here.
             return r.ellipse(INT_MAX - 9, INT_MAX - 9, INT_MAX, INT_MAX, pen, brush);
         }},
        {"line beside the surface", [](Raster& r) { return r.line(-1, -500, -1, 500, pen); }},
        {"line across a corner's outside", [](Raster& r) { return r.line(-10, 5, 5, -10, pen); }},
    };
    for (const Case& c : cases) {
        Raster r(220, 220, paper);
        Box changed = c.draw(r);
        EXPECT_TRUE(untouched(r)) << c.what;
        EXPECT_TRUE(changed.empty()) << c.what;
    }
}

// A figure one or two pixels wide is outline throughout, so the brush must not show. The second
// box covers columns 10 and 11 and rows 2 to 8; column 12 and row 9 are already outside.
TEST(Raster, SmallEllipsesAreFilledWithThePen) {
    Raster r(20, 20, paper);
    r.ellipse(5, 5, 6, 6, pen, brush);
    expect_pixels(r, {{5, 5, pen}, {6, 5, paper}, {5, 6, paper}, {4, 5, paper}}, "1 x 1 ellipse");
    r.ellipse(10, 2, 12, 9, pen, brush);
    expect_pixels(r, {{10, 2, pen}, {11, 8, pen}, {12, 5, paper}, {10, 9, paper}}, "2 x 7 ellipse");
}

// In a narrow box the curve's ends shrink to the centre: one column when the width is odd (column
// 1 of 0 to 2), two when it is even (columns 1 and 2 of 0 to 3). The first and last rows, 0 and
// 198 or 0 and 99, must still be drawn there.
TEST(Raster, TallNarrowEllipseStillTouchesItsBox) {
    Raster r(10, 220, paper);
    r.ellipse(0, 0, 3, 199, pen, brush);
    expect_pixels(r, {{1, 0, pen}, {0, 0, paper}, {2, 0, paper}, {1, 198, pen}, {1, 199, paper}},
                  "3 x 199 ellipse, odd width: the centre column");
    Raster even(10, 220, paper);
    even.ellipse(0, 0, 4, 100, pen, brush);
    expect_pixels(even, {{1, 0, pen}, {2, 0, pen}, {0, 0, paper}, {3, 0, paper}, {1, 99, pen}},
                  "4 x 100 ellipse, even width: the two centre columns");
}

TEST(Raster, FiguresSpanningTheWholeIntegerRangeAreClipped) {
    Raster r(220, 220, paper);
    // The width, INT_MAX - INT_MIN, is 2^32 - 1 and does not fit in 32 signed bits. The outline
    // lies far off the surface, so only brush is seen.
    r.rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, pen, brush);
    EXPECT_EQ(r.at(0, 0), brush);
    EXPECT_EQ(r.at(219, 219), brush);

    Raster e(220, 220, paper);
    e.ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX, pen, brush);
    EXPECT_EQ(e.at(0, 0), brush) << "the surface lies deep inside the ellipse";
    EXPECT_LE(e.work().rows, 220u) << "only visible rows are visited";

    Raster l(220, 220, paper);
    // Both differences are equal, so the line has slope 1 and passes through (k, k). Stepping from
    // the real start would take about 2^31 steps before the first visible pixel, which the bound
    // on spans rules out.
    l.line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, pen);
    expect_pixels(l, {{0, 0, pen}, {7, 7, pen}, {219, 219, pen}, {7, 8, paper}, {8, 7, paper}},
                  "diagonal from corner to corner of the integer plane");
    EXPECT_LE(l.work().spans, 220u) << "only visible pixels are visited";
}

// Working out an ellipse's runs, by walking its quadrant or row by row, costs a few walk steps or
// square roots for each row that shows, however large the box.
TEST(Raster, EllipseWorkFollowsTheVisibleRowsNotTheBox) {
    struct Case {
        int32_t x1, y1, x2, y2;
        const char* what;
    };
    const Case cases[] = {
        {10, 10, 210, 210, "the whole box on the surface"},
        {-30000, 100, 30000, 60000, "the top of a box the walk could take"},
        {-50000, -50000, 50000, 50000, "the middle of a box too large to walk"},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, "the middle of the whole integer plane"},
    };
    for (const Case& c : cases) {
        Raster r(220, 220, paper);
        r.ellipse(c.x1, c.y1, c.x2, c.y2, pen, brush);
        // Either way of finding the runs counts here, so the test does not depend on which one a
        // box gets. The sum must be above 0, or counters that were never raised would satisfy the
        // upper bound.
        const uint64_t work = r.work().walk_steps + r.work().square_roots;
        EXPECT_GT(work, 0u) << c.what;
        // The bound grows with visible rows alone: 220 rows allow 32 * 222 = 7104 steps or roots,
        // far fewer than the 100000 rows of the third box. The 2 added to the rows leaves some
        // fixed cost for small counts.
        EXPECT_LE(work, 32 * (r.work().rows + 2)) << c.what << ": " << r.work().rows << " rows";
    }
}

// Moving a figure and the view together must not change a pixel: clipping never alters a figure.
TEST(Raster, ClippingDoesNotChangeWhichPixelsAFigureCovers) {
    // A fixed seed makes each run draw the same figures, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> near(-400, 620);
    std::uniform_int_distribution<int> far(-200000, 200000);
    for (int round = 0; round < 400; ++round) {
        // Distance goes by round % 4 and the kind of figure by round % 3. As 4 and 3 share no
        // factor, each kind gets both near and distant corners: rounds 0, 4 and 8 are a distant
        // line, ellipse and rectangle.
        bool distant = round % 4 == 0;
        int c[4];
        for (int& v : c) v = distant ? far(random) : near(random);
        Raster whole(220, 220, paper);
        Raster shifted(220, 220, paper);
        const int s = 110;
        switch (round % 3) {
            case 0:
                whole.line(c[0], c[1], c[2], c[3], pen);
                shifted.line(c[0] - s, c[1] - s, c[2] - s, c[3] - s, pen);
                break;
            case 1:
                whole.ellipse(c[0], c[1], c[2], c[3], pen, brush);
                shifted.ellipse(c[0] - s, c[1] - s, c[2] - s, c[3] - s, pen, brush);
                break;
            default:
                whole.rectangle(c[0], c[1], c[2], c[3], pen, brush);
                shifted.rectangle(c[0] - s, c[1] - s, c[2] - s, c[3] - s, pen, brush);
        }
        // Only the part both views show is compared. With s = 110, pixels 110 to 219 of the whole
        // view are pixels 0 to 109 of the shifted one, whose left and top edges therefore cut the
        // figure where the whole view does not.
        for (int y = s; y < 220; ++y) {
            for (int x = s; x < 220; ++x) {
                ASSERT_EQ(whole.at(x, y), shifted.at(x - s, y - s))
                    << "figure " << round % 3 << " (" << c[0] << ", " << c[1] << ", " << c[2]
                    << ", " << c[3] << ") at pixel (" << x << ", " << y << ")";
            }
        }
    }
}

// Checks one direction only: a pixel outside the box must be paper, but the box may be larger than
// what was drawn. A box with left >= right holds no pixel, so the whole surface must then be
// untouched.
TEST(Raster, ChangedBoxHoldsEveryChangedPixel) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coord(-300, 520);
    for (int round = 0; round < 300; ++round) {
        Raster r(220, 220, paper);
        int c[4];
        for (int& v : c) v = coord(random);
        // Odd rounds draw an ellipse, even ones a line.
        Box box = round % 2 ? r.ellipse(c[0], c[1], c[2], c[3], pen, brush)
                            : r.line(c[0], c[1], c[2], c[3], pen);
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 220; ++x) {
                bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                if (!inside) {
                    ASSERT_EQ(r.at(x, y), paper) << "pixel (" << x << ", " << y << ")";
                }
            }
        }
    }
}

}  // namespace
