// Where the main window goes: at its designed place where it fits, else the least move that
// brings its frame inside a screen's available area; and where it goes when the screens change:
// nowhere while its title bar is within reach.
#include <gtest/gtest.h>

#include <QList>
#include <QRect>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "platform/window_placement.h"

// For gtest's messages; found by argument-dependent lookup beside the type.
void PrintTo(const QPoint& at, std::ostream* out) {
    *out << "(" << at.x() << ", " << at.y() << ")";
}

namespace {

// What a window manager adds around the client area: borders and title bar.
struct Frame {
    int left = 0, top = 0, right = 0, bottom = 0;
};
constexpr Frame no_frame{};
constexpr Frame openbox{1, 20, 1, 5};
// Openbox's frame at twice the size, as Qt gives it in its logical pixels (rounded up).
constexpr Frame openbox_factor_2{1, 13, 1, 3};
constexpr QPoint designed{864, 168};

// The frame of the 341 x 247 client area with its top-left corner at `at`.
QRect framed(const Frame& frame, QPoint at, QSize client = {341, 247}) {
    return {at, client + QSize(frame.left + frame.right, frame.top + frame.bottom)};
}

TEST(MovedInside, SetUps) {
    struct Case {
        const char* setup;
        QRect available;
        Frame frame;
        QPoint expected;
    } cases[] = {
        {"large screen, bare", {0, 0, 2560, 1600}, no_frame, designed},
        {"large screen, openbox", {0, 0, 2560, 1600}, openbox, designed},
        {"just large enough, bare", {0, 0, 864 + 341, 168 + 247}, no_frame, designed},
        {"just large enough, openbox", {0, 0, 864 + 343, 168 + 272}, openbox, designed},
        {"one column short, bare", {0, 0, 864 + 340, 1000}, no_frame, {863, 168}},
        {"one row short, openbox", {0, 0, 1280, 168 + 271}, openbox, {864, 167}},
        {"1024 x 768, bare", {0, 0, 1024, 768}, no_frame, {683, 168}},
        {"1024 x 768, openbox", {0, 0, 1024, 768}, openbox, {681, 168}},
        {"800 x 600, bare", {0, 0, 800, 600}, no_frame, {459, 168}},
        {"800 x 600, openbox", {0, 0, 800, 600}, openbox, {457, 168}},
        {"1280 x 1024 at factor 2, bare", {0, 0, 640, 512}, no_frame, {299, 168}},
        {"1280 x 1024 at factor 2, openbox", {0, 0, 640, 512}, openbox_factor_2, {297, 168}},
        {"too low only", {0, 0, 1280, 400}, openbox, {864, 128}},
        {"a panel at the top and one at the left", {48, 200, 1232, 824}, openbox, {864, 200}},
        {"a monitor right of the place", {1024, 0, 1280, 1024}, no_frame, {1024, 168}},
        {"a monitor left of the origin", {-1024, 0, 1024, 768}, openbox, {-343, 168}},
        {"smaller than the window, bare", {0, 0, 320, 240}, no_frame, {0, 0}},
        {"smaller than the window, openbox", {0, 0, 340, 271}, openbox, {0, 0}},
        {"smaller than the window, area not at the origin",
         {100, 50, 200, 100},
         openbox,
         {100, 50}},
        {"narrower only", {0, 0, 300, 768}, openbox, {0, 168}},
        {"as wide as the window and its frame", {0, 0, 343, 768}, openbox, {0, 168}},
        {"an empty area", {10, 20, 0, 0}, openbox, {10, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moved_inside(framed(c.frame, designed), c.available).topLeft(), c.expected)
            << c.setup;
    }
}

// The nearest position from which the whole frame lies in the area, found by trying every one;
// none where the frame is larger than the area.
std::optional<QPoint> nearest_inside(const QRect& area, QSize size, QPoint from) {
    std::optional<QPoint> best;
    int best_distance = 0;
    for (int y = area.top(); y + size.height() <= area.top() + area.height(); ++y) {
        for (int x = area.left(); x + size.width() <= area.left() + area.width(); ++x) {
            const int dx = x - from.x(), dy = y - from.y();
            const int distance = dx * dx + dy * dy;
            if (!best || distance < best_distance) best = QPoint(x, y), best_distance = distance;
        }
    }
    return best;
}

TEST(MovedInside, MovesTheLeastDistance) {
    const QRect area{3, -2, 12, 9};
    // Every size the area holds; larger ones are in the table above.
    for (int width = 1; width <= 12; ++width) {
        for (int height = 1; height <= 9; ++height) {
            for (int y = -8; y <= 12; ++y) {
                for (int x = -6; x <= 20; ++x) {
                    const QRect frame(x, y, width, height);
                    const std::optional<QPoint> nearest =
                        nearest_inside(area, frame.size(), {x, y});
                    ASSERT_TRUE(nearest) << width << " x " << height;
                    ASSERT_EQ(moved_inside(frame, area).topLeft(), *nearest)
                        << width << " x " << height << " meant for (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// A 1024 x 768 screen with openbox's frame: the frame is 343 x 272, its title bar 20 high.
TEST(KeptWithinReach, MovesOnlyWhatCannotBeReached) {
    const QList<QRect> one{{0, 0, 1024, 768}};
    const QList<QRect> side_by_side{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
    struct Row {
        const char* setup;
        QList<QRect> areas;
        Frame frame;
        QPoint at, expected;
    };
    const Row rows[] = {
        {"wholly shown", one, openbox, {681, 168}, {681, 168}},
        {"moved off the right, 48 columns left", one, openbox, {976, 100}, {976, 100}},
        {"moved off the right, 47 columns left", one, openbox, {977, 100}, {681, 100}},
        {"moved off the left, 48 columns left", one, openbox, {-295, 100}, {-295, 100}},
        {"moved off the left, 47 columns left", one, openbox, {-296, 100}, {0, 100}},
        {"moved off the bottom, 24 rows left", one, openbox, {300, 744}, {300, 744}},
        {"moved off the bottom, 23 rows left", one, openbox, {300, 745}, {300, 496}},
        {"the title bar one row above the top", one, openbox, {300, -1}, {300, 0}},
        {"bare, off the bottom-right", one, no_frame, {976, 744}, {976, 744}},
        {"on a screen now gone: to the nearer", side_by_side, openbox, {-400, 100}, {0, 100}},
        {"beyond both screens", side_by_side, openbox, {3000, 1100}, {1961, 752}},
        {"below the lower screen only", side_by_side, openbox, {600, 800}, {600, 496}},
        {"the title bar across two screens", side_by_side, openbox, {1000, 100}, {1000, 100}},
        {"a screen shrunk to 800 x 600", {{0, 0, 800, 600}}, openbox, {681, 168}, {681, 168}},
        {"a screen shrunk to 640 x 480", {{0, 0, 640, 480}}, openbox, {681, 168}, {297, 168}},
        {"no area", {}, openbox, {5000, 5000}, {5000, 5000}},
    };
    for (const Row& c : rows) {
        const QRect frame = framed(c.frame, c.at);
        EXPECT_EQ(kept_within_reach(frame, c.areas), QRect(c.expected, frame.size())) << c.setup;
    }
}

// A window narrower or lower than the title bar's piece is within reach while all of it is shown.
TEST(KeptWithinReach, SmallWindows) {
    const QList<QRect> area{{0, 0, 100, 100}};
    struct Row {
        QPoint at;
        bool stays;
    } rows[] = {{{70, 90}, true}, {{71, 90}, false}, {{70, 91}, false}, {{-1, 0}, false}};
    for (const Row& row : rows) {
        const QRect frame(row.at, QSize(30, 10));
        EXPECT_EQ(kept_within_reach(frame, area) == frame, row.stays)
            << row.at.x() << ", " << row.at.y();
    }
}

// Over every position around two screens: the window ends within reach, stays where it was
// within reach, and otherwise ends wholly on an area, no nearer one being at hand.
TEST(KeptWithinReach, EveryPositionAroundTwoScreens) {
    const QList<QRect> areas{{0, 0, 80, 60}, {80, 20, 70, 56}};
    const QSize size(62, 48);
    auto within_reach = [&](const QRect& frame) {
        return kept_within_reach(frame, areas) == frame;
    };
    for (int y = -60; y <= 100; ++y) {
        for (int x = -80; x <= 170; ++x) {
            const QRect frame(QPoint(x, y), size);
            const QRect to = kept_within_reach(frame, areas);
            ASSERT_EQ(to.size(), size);
            ASSERT_TRUE(within_reach(to)) << x << ", " << y;
            if (within_reach(frame)) {
                ASSERT_EQ(to, frame);
                continue;
            }
            int nearest = INT_MAX;
            for (const QRect& area : areas) {
                const std::optional<QPoint> inside = nearest_inside(area, size, {x, y});
                ASSERT_TRUE(inside);
                nearest = std::min(nearest, std::abs(inside->x() - x) + std::abs(inside->y() - y));
            }
            ASSERT_EQ(std::abs(to.x() - x) + std::abs(to.y() - y), nearest) << x << ", " << y;
        }
    }
}

}  // namespace
