// Where the main window goes: at its designed place where it fits, else the least move that
// brings it, frame included, inside the part of a screen's available area that is shown; and
// where it goes when the screens change: nowhere while its title bar is within reach.
#include "platform/window_place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

// For gtest's messages; found by argument-dependent lookup beside the type.
void PrintTo(const WindowPosition& at, std::ostream* out) {
    *out << "(" << at.x << ", " << at.y << ")";
}
void PrintTo(const ScreenArea& area, std::ostream* out) {
    *out << area.width << "x" << area.height << "+" << area.left << "+" << area.top;
}

namespace {

constexpr FrameExtents no_frame{};
constexpr FrameExtents openbox{1, 20, 1, 5};
// Openbox's frame at twice the size, as Qt gives it in its logical pixels (rounded up).
constexpr FrameExtents openbox_factor_2{1, 13, 1, 3};
constexpr WindowPosition designed{864, 168};

struct Case {
    const char* setup;
    ScreenArea available;
    FrameExtents frame;
    WindowPosition expected;
};

const Case cases[] = {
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
    {"smaller than the window, area not at the origin", {100, 50, 200, 100}, openbox, {100, 50}},
    {"narrower only", {0, 0, 300, 768}, openbox, {0, 168}},
    {"as wide as the window and its frame", {0, 0, 343, 768}, openbox, {0, 168}},
    {"an empty area", {10, 20, 0, 0}, openbox, {10, 20}},
};

TEST(PlaceWindow, SetUps) {
    for (const Case& c : cases) {
        WindowPosition at = place_window(c.available, c.frame, 341, 247, designed);
        EXPECT_EQ(at, c.expected) << c.setup;
    }
}

// Sizes near the ends of int neither overflow nor leave the area.
TEST(PlaceWindow, ExtremeSizes) {
    ScreenArea huge{INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX};
    FrameExtents thick{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    EXPECT_EQ(place_window(huge, thick, INT_MAX, INT_MAX, designed),
              (WindowPosition{INT_MIN / 2, INT_MIN / 2}));
    EXPECT_EQ(place_window(huge, no_frame, 341, 247, {INT_MAX, INT_MIN}),
              (WindowPosition{INT_MIN / 2 + INT_MAX - 341, INT_MIN / 2}));
}

// The nearest position from which the whole window lies in the area, found by trying every one;
// none where the window is larger than the area.
std::optional<WindowPosition> nearest_inside(const ScreenArea& area, int width, int height,
                                             WindowPosition from) {
    std::optional<WindowPosition> best;
    std::int64_t best_distance = 0;
    for (int y = area.top; y + height <= area.top + area.height; ++y) {
        for (int x = area.left; x + width <= area.left + area.width; ++x) {
            std::int64_t dx = x - from.x, dy = y - from.y;
            std::int64_t distance = dx * dx + dy * dy;
            if (!best || distance < best_distance)
                best = WindowPosition{x, y}, best_distance = distance;
        }
    }
    return best;
}

TEST(PlaceWindow, MovesTheLeastDistance) {
    const ScreenArea area{3, -2, 12, 9};
    const FrameExtents frame{1, 3, 2, 1};
    // Every client size the area holds with the frame; larger ones are in the table above.
    for (int client_width = 1; client_width <= 9; ++client_width) {
        for (int client_height = 1; client_height <= 5; ++client_height) {
            for (int y = -8; y <= 12; ++y) {
                for (int x = -6; x <= 20; ++x) {
                    WindowPosition at =
                        place_window(area, frame, client_width, client_height, {x, y});
                    auto nearest =
                        nearest_inside(area, client_width + 3, client_height + 4, {x, y});
                    ASSERT_TRUE(nearest) << client_width << " x " << client_height;
                    ASSERT_EQ(at, *nearest) << client_width << " x " << client_height
                                            << " meant for (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// A monitor may be declared anywhere, the framebuffer being all that is shown (xrandr
// --setmonitor takes any geometry, and xrandr --fb shrinks the framebuffer under the monitors).
TEST(UsableAreas, ThePartsOfScreensInsideTheFramebuffer) {
    constexpr ScreenArea framebuffer{0, 0, 1024, 768};
    struct Row {
        const char* setup;
        std::vector<ScreenView> screens;
        std::vector<ScreenArea> expected;
    };
    const Row rows[] = {
        {"one screen, the framebuffer", {{{0, 0, 1024, 740}, framebuffer}}, {{0, 0, 1024, 740}}},
        {"a monitor far outside", {{{5000, 5000, 800, 600}, framebuffer}}, {framebuffer}},
        {"a monitor partly outside", {{{600, 400, 800, 600}, framebuffer}}, {{600, 400, 424, 368}}},
        {"a monitor left of the origin", {{{-500, 0, 800, 600}, framebuffer}}, {{0, 0, 300, 600}}},
        {"the primary outside, another inside",
         {{{5000, 0, 800, 600}, framebuffer}, {{0, 0, 640, 480}, framebuffer}},
         {{0, 0, 640, 480}}},
        {"both outside: the framebuffer as the primary sees it",
         {{{5000, 0, 800, 600}, {0, 0, 512, 384}}, {{-900, 0, 800, 600}, framebuffer}},
         {{0, 0, 512, 384}}},
        {"touching the framebuffer's edge only",
         {{{1024, 0, 800, 600}, framebuffer}},
         {framebuffer}},
        {"a framebuffer shrunk under the monitor",
         {{{0, 0, 1024, 768}, {0, 0, 800, 600}}},
         {{0, 0, 800, 600}}},
        {"no screen", {}, {}},
    };
    for (const Row& c : rows) EXPECT_EQ(usable_areas(c.screens), c.expected) << c.setup;
}

TEST(UsableAreas, OverlapNearTheEndsOfInt) {
    EXPECT_EQ(overlap({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-1, -1, INT_MAX, INT_MAX}),
              (ScreenArea{-1, -1, 0, 0}));
    EXPECT_EQ(overlap({INT_MAX - 10, 0, INT_MAX, 10}, {INT_MIN, 0, INT_MAX, 10}),
              (ScreenArea{INT_MAX - 10, 0, 0, 10}));
    EXPECT_EQ(overlap({0, INT_MAX - 5, 100, INT_MAX}, {50, 0, INT_MAX, INT_MAX}),
              (ScreenArea{50, INT_MAX - 5, 50, 5}));
}

// The first placement, and again once the frame is known: where the window manager put the frame
// while it is wholly shown.
TEST(PlaceShown, KeepsAWholeFrameElsePlacesAtTheDesign) {
    const std::vector<ScreenArea> two{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
    struct Row {
        const char* setup;
        std::vector<ScreenArea> areas;
        WindowPosition now, expected;
    };
    const Row rows[] = {
        {"the design across the screens' edge", two, designed, {681, 168}},
        {"put elsewhere by the window manager", two, {10, 10}, {10, 10}},
        {"put on the other screen", two, {1500, 600}, {1500, 600}},
        {"partly off the screen", two, {2000, 900}, {681, 168}},
        {"the design on no area: the first", {{2000, 0, 800, 600}}, {0, 0}, {2000, 168}},
        {"the design on the second area",
         {{2000, 0, 800, 600}, {0, 100, 900, 400}},
         {-5, 0},
         {557, 168}},
        {"no area", {}, {-5, 7}, {-5, 7}},
    };
    for (const Row& c : rows) {
        EXPECT_EQ(place_shown(c.areas, openbox, 341, 247, designed, c.now), c.expected) << c.setup;
    }
}

// A 1024 x 768 screen with openbox's frame: the frame is 343 x 272, its title bar 20 high.
TEST(KeptWithinReach, MovesOnlyWhatCannotBeReached) {
    const std::vector<ScreenArea> one{{0, 0, 1024, 768}};
    const std::vector<ScreenArea> side_by_side{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
    struct Row {
        const char* setup;
        std::vector<ScreenArea> areas;
        FrameExtents frame;
        WindowPosition at, expected;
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
        {"a framebuffer shrunk to 800 x 600", {{0, 0, 800, 600}}, openbox, {681, 168}, {681, 168}},
        {"a framebuffer shrunk to 640 x 480", {{0, 0, 640, 480}}, openbox, {681, 168}, {297, 168}},
        {"no area", {}, openbox, {5000, 5000}, {5000, 5000}},
    };
    for (const Row& c : rows) {
        EXPECT_EQ(kept_within_reach(c.areas, c.frame, 341, 247, c.at), c.expected) << c.setup;
    }
}

// A window narrower or lower than the title bar's piece is within reach while all of it is shown.
TEST(KeptWithinReach, SmallWindows) {
    const std::vector<ScreenArea> area{{0, 0, 100, 100}};
    EXPECT_TRUE(within_reach(area, no_frame, 30, 10, {70, 90}));
    EXPECT_FALSE(within_reach(area, no_frame, 30, 10, {71, 90}));
    EXPECT_FALSE(within_reach(area, no_frame, 30, 10, {70, 91}));
    EXPECT_FALSE(within_reach(area, no_frame, 0, 0, {100, 0}));
    EXPECT_TRUE(within_reach(area, no_frame, 0, 0, {99, 99}));
}

// Over every position around two screens: the window ends within reach, stays where it was
// within reach, and otherwise ends wholly on an area, no nearer one being at hand.
TEST(KeptWithinReach, EveryPositionAroundTwoScreens) {
    const std::vector<ScreenArea> areas{{0, 0, 80, 60}, {80, 20, 70, 56}};
    const FrameExtents frame{1, 6, 1, 2};
    const int width = 60, height = 40;
    for (int y = -60; y <= 100; ++y) {
        for (int x = -80; x <= 170; ++x) {
            const WindowPosition at{x, y};
            const WindowPosition to = kept_within_reach(areas, frame, width, height, at);
            ASSERT_TRUE(within_reach(areas, frame, width, height, to)) << x << ", " << y;
            if (within_reach(areas, frame, width, height, at)) {
                ASSERT_EQ(to, at);
                continue;
            }
            std::int64_t nearest = INT64_MAX;
            for (const ScreenArea& area : areas) {
                auto inside = nearest_inside(area, width + 2, height + 8, at);
                ASSERT_TRUE(inside);
                nearest = std::min<std::int64_t>(nearest,
                                                 std::abs(inside->x - x) + std::abs(inside->y - y));
            }
            ASSERT_EQ(std::abs(to.x - x) + std::abs(to.y - y), nearest) << x << ", " << y;
        }
    }
}

TEST(KeptWithinReach, NearTheEndsOfInt) {
    const std::vector<ScreenArea> huge{{INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
    EXPECT_EQ(kept_within_reach(huge, openbox, 341, 247, {INT_MAX, INT_MAX}),
              (WindowPosition{-1 - 343, -1 - 272}));
    const FrameExtents thick{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    EXPECT_EQ(kept_within_reach(huge, thick, INT_MAX, INT_MAX, {INT_MAX, INT_MAX}),
              (WindowPosition{INT_MIN, INT_MIN}));
    EXPECT_TRUE(within_reach(huge, thick, INT_MAX, INT_MAX, {INT_MIN, INT_MIN}));
}

}  // namespace
